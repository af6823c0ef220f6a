// The show's frame passes. For now: the window is cleared, the letterbox is
// left black and the fade quad is drawn; the off-screen passes come with the
// render core.
#include <GL/gl.h>

#include "content/frame_state.h"
#include "frame/show_hooks.h"

namespace {

void setWindowView() {
  glViewport(0, 0, displayConfig.windowWidth, displayConfig.windowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, displayConfig.windowWidth, 0, displayConfig.windowHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void drawFadeQuad(float opacity) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, opacity);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(static_cast<float>(displayConfig.windowWidth), 0);
  glVertex2f(static_cast<float>(displayConfig.windowWidth),
             static_cast<float>(displayConfig.windowHeight));
  glVertex2f(0, static_cast<float>(displayConfig.windowHeight));
  glEnd();
  glDisable(GL_BLEND);
}

class ShowRenderer : public FrameRenderer {
 public:
  void beginFrame() override {
    glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  void drawFrame(double t, double dt) override {
    setWindowView();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sampleShowLevels();
    updateShowScenes(t, dt);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (fadeLevel != 0.0f) drawFadeQuad(fadeLevel);
  }

  void endFrame() override {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }
};

}  // namespace

int createShowTargets() { return 0; }
void setupShowShading() {}
void destroyShowTargets() {}

FrameRenderer& showFrameRenderer() {
  static ShowRenderer renderer;
  return renderer;
}
