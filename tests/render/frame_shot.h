// One frame through the show's passes as the GL tests take it: drawn over
// the shots' stage (its scene slots as the test set them) from a camera the
// test chooses, read back from the window, written as PNG for looking at,
// and world points found in it.
#pragma once

#include "base/math.h"
#include "render/frame_capture.h"
#include "show/show_stage.h"

// The stage the shots draw; tests put their scenes into its slots and take
// them out again. Its light is computed, its fade 0.
ShowStage& shotStage();

// One frame through the passes and the composition onto the window, as
// renderShot draws it, without reading it back.
void drawShot(const Vec4& eye, const Vec4& aim, double t, double dt, bool postProcess = true,
              float fade = 0.0f);

// One frame at show time t, dt after the last, seen from `eye` towards
// `aim`, read back from the 800 x 600 window. Without post-processing the
// window shows the shaders' colours unblurred and without bloom; `fade` is
// the black overlay's opacity. The scenes are drawn, not updated.
void renderShot(const Vec4& eye, const Vec4& aim, double t, double dt, CapturedImage* image,
                bool postProcess = true, float fade = 0.0f);

// Writes the image to `name` in $VANTOBEL_TEST_PNG_DIR (or the working
// directory).
void writeTestPng(const CapturedImage& image, const char* name);

// Window pixel (x from the left, y from the top) of a world point, through
// the camera of the last rendered frame; false when behind the camera or
// outside the letterboxed image shrunk by `margin` pixels on every side.
bool windowPixelOf(const Vec4& world, int* x, int* y, int margin = 0);
