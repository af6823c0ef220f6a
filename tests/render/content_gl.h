// The GL side of the content tests: one window with its context on $DISPLAY
// (Xvfb) and the GL entry points; plus image output for looking at results.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/texture_image.h"
#include "render/frame_capture.h"

// Idempotent; false when there is no display or no GL 2.0 with FBOs.
bool openContentGlContext();
// Where the tests write their pictures (created on demand).
std::string contentImagePath(const char* name);
// A float image as 8-bit RGBA, top row first; alpha forced to 1 when asked.
CapturedImage toCaptured(const TextureImage& image, bool opaque);

class ContentGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openContentGlContext()) << "needs an X display with GL 2.0 and FBOs (Xvfb)";
  }
};
