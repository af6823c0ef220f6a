// The progress bar: three flat quads in the window's own pixels.
#include "render/progress_bar.h"

#include "render/gl_entry_points.h"
#include "render/window_overlay.h"

namespace {

// Draws a centred bar by painting three rectangles over each other on a cleared window. The order
// matters: the grey one is larger by kBorder on each side, the black one covers its inside, and
// the fill goes on top.
constexpr float kBarWidth = 400.0f;  // window pixels
constexpr float kBarHeight = 14.0f;
constexpr float kBorder = 2.0f;
constexpr float kFrameGrey = 0.45f;
constexpr float kFillGrey = 0.85f;

void quad(float x0, float y0, float x1, float y1, float grey) {
  glColor4f(grey, grey, grey, 1.0f);
  overlayQuad(x0, y0, x1, y1);
}

}  // namespace

void drawProgressBar(float done, float windowWidth, float windowHeight) {
  // Keeps the fill inside the frame whatever the caller passes.
  done = done < 0.0f ? 0.0f : done > 1.0f ? 1.0f : done;
  WindowOverlay overlay(windowWidth, windowHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  const float x0 = (windowWidth - kBarWidth) / 2;
  const float y0 = (windowHeight - kBarHeight) / 2;
  quad(x0 - kBorder, y0 - kBorder, x0 + kBarWidth + kBorder, y0 + kBarHeight + kBorder, kFrameGrey);
  quad(x0, y0, x0 + kBarWidth, y0 + kBarHeight, 0.0f);
  // In a window 1280 wide x0 is 440, so done = 0.25 fills from 440 to 540.
  if (done > 0.0f) quad(x0, y0, x0 + kBarWidth * done, y0 + kBarHeight, kFillGrey);
}
