// Frames of the GL tests through the show's own passes.
#include "tests/render/frame_shot.h"

#include <cstdlib>
#include <string>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
#include "render/camera.h"

// Draws single frames through the show's passes over one stage, built on first use and shared by
// all callers. Scenes put into it stay for later shots, while drawShot sets post-processing and
// fade anew each time. windowPixelOf reads the global camera, so a frame must be drawn before
// points are looked up.
ShowStage& shotStage() {
  static ShowStage* stage = [] {
    auto* s = new ShowStage;
    computeLight(s->frame);
    s->frame.fadeLevel = 0.0f;
    return s;
  }();
  return *stage;
}

// The show renderer's frame without the levels and the updates.
void drawShot(const Vec4& eye, const Vec4& aim, double t, double dt, bool postProcess, float fade) {
  ShowStage& stage = shotStage();
  holdCamera(stage.camera, eye, aim);
  stage.frame.config.postProcess = postProcess ? 1 : 0;
  stage.frame.fadeLevel = fade;
  beginShowFrame();
  renderShowPasses(stage, t, dt);
  composeShowFrame(stage);
  endShowFrame();
}

void renderShot(const Vec4& eye, const Vec4& aim, double t, double dt, CapturedImage* image,
                bool postProcess, float fade) {
  drawShot(eye, aim, t, dt, postProcess, fade);
  captureBackBuffer(800, 600, image);
}

void writeTestPng(const CapturedImage& image, const char* name) {
  const char* dir = std::getenv("VANTOBEL_TEST_PNG_DIR");
  writePng((std::string(dir ? dir : ".") + "/" + name).c_str(), image);
}

bool windowPixelOf(const Vec4& world, int* x, int* y, int margin) {
  const Vec4 e = camera.view.transform(Vec4(world.x, world.y, world.z, 1));
  const Vec4 clip = camera.projection.transform(Vec4(e.x, e.y, e.z, 1));
  // At or behind the eye plane the divide would fail or mirror the point; x and y stay unwritten.
  if (clip.w <= 0) return false;
  const float sx = (clip.x / clip.w * 0.5f + 0.5f) * 800.0f;
  // The 450-row picture starts 75 rows up: a centred point gives 225 + 75 = 300, then row 599 -
  // 300 = 299 from the top.
  const float sy = (clip.y / clip.w * 0.5f + 0.5f) * 450.0f + 75.0f;
  *x = static_cast<int>(sx);
  *y = 599 - static_cast<int>(sy);
  return *x >= margin && *x < 800 - margin && *y >= 75 + margin && *y < 525 - margin;
}
