// Flat drawing in the window's own pixels over whatever the frame left
// there (the progress bar, the time display): the GL state is saved on the
// way in and restored on the way out, so the frames that follow draw as if
// nothing had been drawn.
#pragma once

// While one lives: pixel coordinates (origin bottom left), no program, no
// texturing, depth, culling, lighting or blending, all colour channels
// written.
class WindowOverlay {
 public:
  WindowOverlay(float windowWidth, float windowHeight);
  ~WindowOverlay();
  WindowOverlay(const WindowOverlay&) = delete;
  WindowOverlay& operator=(const WindowOverlay&) = delete;

 private:
  int program_ = 0;
};

// A flat rectangle in the current colour.
void overlayQuad(float x0, float y0, float x1, float y1);
