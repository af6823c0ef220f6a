// The tori through the show's frame passes, as the show's camera sees them
// at 70 s with the song's own music levels (channels 5 and 6 drive the
// swell and the blocks), and a frame with sparks flying off the swelling
// wheels at 60.4 s. Both frames are written as PNG to
// $VANTOBEL_TEST_PNG_DIR (or the working directory) for looking at.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/resource_archive.h"
#include "content/camera_setup.h"
#include "content/frame_state.h"
#include "content/palette.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "frame/show_scenes.h"
#include "render/camera.h"
#include "render/frame_capture.h"
#include "render/show_textures.h"
#include "show/show_script.h"
#include "tests/render/frame_stub.h"
#include "tests/render/gl_context.h"
#include "tests/torus/torus_harness.h"

namespace {

// The song's levels per 60 fps frame (made by vantobel-song --levels before
// this suite runs): 17 pairs, channels 0-15 and the master.
struct LevelTable {
  bool load(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[4096];
    if (!std::fgets(line, sizeof line, f)) return std::fclose(f), false;  // header
    while (std::fgets(line, sizeof line, f)) {
      std::vector<float> row;
      char* p = line;
      for (int column = 0; column < 2 + 34; ++column) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p) break;
        row.push_back(v);
        p = *end == ',' ? end + 1 : end;
      }
      if (row.size() == 36) rows.push_back(row);
    }
    std::fclose(f);
    return !rows.empty();
  }
  // The show samples the levels once per frame; frame = round(t * 60).
  void apply(double t) const {
    const size_t frame = static_cast<size_t>(std::lround(t * 60.0));
    if (frame >= rows.size()) return;
    for (int slot = 0; slot < 17; ++slot) {
      channelLevelLeft[slot] = rows[frame][2 + 2 * slot];
      channelLevelRight[slot] = rows[frame][3 + 2 * slot];
    }
  }
  std::vector<std::vector<float>> rows;
};

class TorusRenderTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!openTestShowTargets()) return;
    fillPalette();
    buildTextures();
    mountSizedArchive(pathArchive.bytes, pathArchive.size);
    setupCameraPaths();
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    ASSERT_TRUE(levels.load(TORUS_LEVELS_CSV)) << TORUS_LEVELS_CSV;
    ASSERT_TRUE(h.setUp(true));
    eyeSwitcher.reset();
    aimSwitcher.reset();
    ShowCast cast;
    cast.timeline = &h.timeline;
    cast.eye = &eyeSwitcher;
    cast.aim = &aimSwitcher;
    runShowScript(cast);
    h.levels = [this](double t) { levels.apply(t); };
    h.flares.visible = 1;
    showScenes.torus = &h.torus;
    showScenes.flares1 = &h.flares;
    displayConfig.postProcess = 1;
  }

  void TearDown() override { showScenes.torus = showScenes.flares1 = nullptr; }

  // Frames up to t, then two drawn ones, so that the velocity pass has a
  // previous frame to compare with. The fade the show lays over this part
  // is left out: the tori themselves are looked at.
  void drawAt(double t, const char* png) {
    auto followCamera = [&] { evaluateCamera(h.now, TorusHarness::kStep, &stubCameraEye, &stubCameraAim); };
    h.runTo(t - 2 * TorusHarness::kStep, followCamera);
    FrameRenderer& renderer = showFrameRenderer();
    for (int k = 0; k < 2; ++k) {
      h.runTo(h.now + TorusHarness::kStep, followCamera);
      fadeLevel = 0.0f;
      renderer.beginFrame();
      renderer.drawFrame(h.now, TorusHarness::kStep);
      renderer.endFrame();
    }
    captureBackBuffer(800, 600, &image);
    captureTargetFloats(*velocityTarget, &velocity);
    const char* dir = std::getenv("VANTOBEL_TEST_PNG_DIR");
    writePng((std::string(dir ? dir : ".") + "/" + png).c_str(), image);
  }

  // Target pixel (x from the left, y from the bottom) of a world point; false
  // when it lies off the image or behind the camera.
  static bool project(const Vec4& p, int* x, int* y, float* distance) {
    const Vec4 eye = camera.view.transform(Vec4(p.x, p.y, p.z, 1));
    const Vec4 clip = camera.projection.transform(Vec4(eye.x, eye.y, eye.z, 1));
    if (clip.w <= 0) return false;
    *x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 800.0f);
    *y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * 450.0f);
    *distance = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    return *x >= 0 && *x < 800 && *y >= 0 && *y < 450;
  }
  const uint8_t* windowPixel(int x, int y) const { return image.pixel(x, 599 - 75 - y); }
  // The eye distance the depth pass stored (blue of the velocity target).
  float storedDistance(int x, int y) const { return velocity[4 * (y * 800 + x) + 2]; }
  float speed(int x, int y) const {
    return std::hypot(velocity[4 * (y * 800 + x)], velocity[4 * (y * 800 + x) + 1]);
  }

  LevelTable levels;
  TorusHarness h;
  CapturedImage image;
  std::vector<float> velocity;
};

TEST_F(TorusRenderTest, WheelsStandWhereTheCameraSeesThemAt70s) {
  drawAt(70.0, "torus_70s.png");
  // Points on each wheel's outer rim: where they are in view and not behind
  // a nearer wheel, the depth pass stored their distance.
  int inView = 0, matched = 0;
  for (int i = 0; i < kTorusCount; ++i) {
    for (int k = 0; k < 24; ++k) {
      const float a = k * 0.2618f;
      const float r = torusState.rad[i] + 10.0f;  // the tube's outer side
      const Vec4 p(torusState.position[i].x, 170.0f + r * std::cos(a), r * std::sin(a), 1);
      int x, y;
      float d;
      if (!project(p, &x, &y, &d)) continue;
      ++inView;
      const float stored = storedDistance(x, y);
      matched += std::fabs(stored - d) < 25.0f;
      EXPECT_LT(stored, d + 25.0f) << "torus " << i << " at " << k;  // nothing farther shows
    }
  }
  ASSERT_GT(inView, 40);
  EXPECT_GT(matched, inView / 3);
}

}  // namespace
