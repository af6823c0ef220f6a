// The GL side of a test process: one window with its context (800x600,
// windowed, on the X display of $DISPLAY, e.g. Xvfb), the GL entry points
// and the mounted shader archive.
#pragma once

#include <gtest/gtest.h>

// Idempotent; false when there is no display or GL 2.0 + FBO support.
bool openTestGlContext();

// Also creates the show's three targets and the occlusion samples, as the
// start-up does before the first frame.
bool openTestShowTargets();

// A GL entry point outside the show's table (read-backs for checks only).
void* testGlProc(const char* name);

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openTestGlContext()) << "needs an X display with GL 2.0 and FBOs (Xvfb)";
  }
};
