// The tori through the show's frame passes, as the show's camera sees them
// at 70 s with the song's own music levels (channels 5 and 6 drive the
// swell and the blocks), and a frame with sparks flying off the swelling
// wheels at 60.4 s. Both frames are written as PNG to
// $VANTOBEL_TEST_PNG_DIR (or the working directory) for looking at.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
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
#include "render/camera.h"
#include "render/frame_capture.h"
#include "render/show_textures.h"
#include "show/scene_table.h"
#include "show/show_script.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"
#include "tests/scenes/torus/torus_harness.h"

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
  void apply(double t, MusicLevels* music) const {
    const size_t frame = static_cast<size_t>(std::lround(t * 60.0));
    if (frame >= rows.size()) return;
    for (int slot = 0; slot < 17; ++slot) {
      music->left[slot] = rows[frame][2 + 2 * slot];
      music->right[slot] = rows[frame][3 + 2 * slot];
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
    showCamera = new ShowCamera;
    setupCameraPaths(*showCamera);
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    ASSERT_TRUE(levels.load(TORUS_LEVELS_CSV)) << TORUS_LEVELS_CSV;
    ASSERT_TRUE(h.setUp(true));
    showCamera->eye.reset();
    showCamera->aim.reset();
    ShowCast cast;
    cast.timeline = &h.timeline;
    cast.eye = &showCamera->eye;
    cast.aim = &showCamera->aim;
    script.lay(cast);
    h.levels = [this](double t) { levels.apply(t, &h.music); };
    h.flares.visible = 1;
    shotStage().scenes[SceneId::Torus] = &h.torus;
    shotStage().scenes[SceneId::Flares1] = &h.flares;
  }

  void TearDown() override {
    shotStage().scenes[SceneId::Torus] = shotStage().scenes[SceneId::Flares1] = nullptr;
  }

  // Frames up to t, then two drawn ones, so that the velocity pass has a
  // previous frame to compare with. The fade the show lays over this part
  // is left out: the tori themselves are looked at.
  void drawAt(double t, const char* png) {
    auto followCamera = [&] {
      evaluateCamera(*showCamera, h.now, TorusHarness::kStep, &eye, &aim);
      if (fixedCamera) {
        eye = kOutsideEye;
        aim = kOutsideAim;
      }
    };
    h.runTo(t - 2 * TorusHarness::kStep, followCamera);
    camera.cutFrames = 1;  // the first drawn frame has no previous camera
    for (int k = 0; k < 2; ++k) {
      h.runTo(h.now + TorusHarness::kStep, followCamera);
      drawShot(eye, aim, h.now, TorusHarness::kStep);
    }
    captureBackBuffer(800, 600, &image);
    captureTargetFloats(*showTargets.velocityTarget, &velocity);
    writeTestPng(image, png);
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
  static float distanceToFog(const uint8_t* p) {
    return std::fabs(p[0] - 38.0f) + std::fabs(p[1] - 77.0f) + std::fabs(p[2] - 102.0f);
  }
  float speed(int x, int y) const {
    return std::hypot(velocity[4 * (y * 800 + x)], velocity[4 * (y * 800 + x) + 1]);
  }

  // A still view of the whole row from outside, instead of the show's camera.
  const Vec4 kOutsideEye{420, 260, -260, 1};
  const Vec4 kOutsideAim{60, 170, 0, 1};
  bool fixedCamera = false;
  Vec4 eye = kOutsideEye, aim = kOutsideAim;       // of the frame to draw
  static inline ShowCamera* showCamera = nullptr;  // the show's paths
  ShowScript script;                               // its camera cuts drive the paths

  // Mean screen speed over the pixels the tori cover.
  float meanTorusSpeed() const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 800; ++x)
        if (storedDistance(x, y) > 2.0f) sum += speed(x, y), ++n;
    return n ? static_cast<float>(sum / n) : 0.0f;
  }

  // The frame drawn again as it stands, into the main target (before the
  // composition, so camera motion does not enter).
  void redrawMain(CapturedImage* out) {
    drawShot(eye, aim, h.now, TorusHarness::kStep);
    captureTargetTexture(*showTargets.mainTarget, out);
  }

  LevelTable levels;
  TorusHarness h;
  CapturedImage image;
  std::vector<float> velocity;
};

TEST_F(TorusRenderTest, WheelsStandWhereTheCameraSeesThemAt70s) {
  drawAt(70.0, "torus_70s.png");
  // Points on each wheel's inner and outer rim: wherever they are in view,
  // the depth pass stored a surface no farther than they are (the rim
  // itself, or a nearer wheel in front of it).
  struct RimSample {
    float distance, light, fogDistance;
  };
  std::vector<RimSample> visible;  // rim points the depth pass shows as they are
  int inView = 0;
  for (int i = 0; i < kTorusCount; ++i) {
    for (float side : {-10.0f, 10.0f}) {
      for (int k = 0; k < 36; ++k) {
        const float a = k * 0.17453f;
        const float r = h.torus.state().rad[i] + side;
        const Vec4 p(h.torus.state().position[i].x, 170.0f + r * std::cos(a), r * std::sin(a), 1);
        int x, y;
        float d;
        if (!project(p, &x, &y, &d)) continue;
        ++inView;
        const float stored = storedDistance(x, y);
        EXPECT_GT(stored, 2.0f) << "nothing drawn at torus " << i << " rim point " << k;
        EXPECT_LT(stored, d + 20.0f) << "torus " << i << " rim point " << k;
        if (std::fabs(stored - d) >= 20.0f) continue;
        const uint8_t* c = windowPixel(x, y);
        visible.push_back({d, (c[0] + c[1] + c[2]) / 3.0f, distanceToFog(c)});
      }
    }
  }
  ASSERT_GT(inView, 100);
  ASSERT_GT(visible.size(), inView / 4u);
  // The nearest quarter of the visible rim points is lit well above the
  // fog; the farthest quarter, much farther away, sinks towards it.
  std::sort(visible.begin(), visible.end(),
            [](const RimSample& a, const RimSample& b) { return a.distance < b.distance; });
  const size_t quarter = visible.size() / 4;
  RimSample nearest{0, 0, 0}, farthest{0, 0, 0};
  for (size_t k = 0; k < quarter; ++k) {
    const RimSample& n = visible[k];
    const RimSample& f = visible[visible.size() - 1 - k];
    nearest = {nearest.distance + n.distance / quarter, nearest.light + n.light / quarter,
               nearest.fogDistance + n.fogDistance / quarter};
    farthest = {farthest.distance + f.distance / quarter, farthest.light + f.light / quarter,
                farthest.fogDistance + f.fogDistance / quarter};
  }
  ASSERT_GT(farthest.distance, 1.6f * nearest.distance);
  EXPECT_GT(nearest.light, 72.0f + 40.0f);
  EXPECT_LT(farthest.fogDistance, 0.8f * nearest.fogDistance);
  // The wheels are rings: no surface sits at a hole's centre, and through
  // the holes the view down the row is open (the depth pass clears to 1).
  int open = 0;
  for (int i = 0; i < kTorusCount; ++i) {
    int x, y;
    float d;
    if (!project(h.torus.state().position[i], &x, &y, &d)) continue;
    const float stored = storedDistance(x, y);
    open += stored == 1.0f;
    EXPECT_FALSE(std::fabs(stored - d) < 8.0f) << "hole of torus " << i;
  }
  EXPECT_GT(open, 0);
}

// Flares the boxes left on the wheels, registered as sparks: each wheel
// throws its own off as the pulse kicked at 60.2 s passes it.
TEST_F(TorusRenderTest, SwellingWheelsThrowTheirSparksOutwards) {
  h.levels = nullptr;  // only the kicked pulse swells them
  h.flares.active = 1;
  h.flares.setSize(30);  // as the box drop has grown them by now
  h.runTo(59.5);
  uint32_t seed = 7;
  auto unit = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) * (1.0f / 16777216.0f);
  };
  for (int i = 0; i < kTorusCount; ++i)
    for (int k = 0; k < 60; ++k) {
      const float a = 6.2831853f * unit();
      const float r = 80.0f + 12.0f * unit();
      const Vec4 p(h.torus.state().position[i].x + 8 * (unit() - 0.5f), 170 + r * std::cos(a),
                   r * std::sin(a), 1);
      const int32_t f = h.flares.emit(FlareSpawn{p, p, Vec4(0.4f, 0.4f, 0.4f, 0.02f)});
      h.torus.addSpark(i, f);
    }
  drawAt(60.55, "torus_sparks.png");
  // The first wheels have thrown theirs, the last ones still hold them.
  EXPECT_EQ(h.torus.sparkCount(0), 0);
  EXPECT_EQ(h.torus.sparkCount(9), 60);

  // They only add light: the same frame without them is darker.
  CapturedImage with, without;
  captureTargetTexture(*showTargets.mainTarget, &with);
  h.flares.visible = 0;
  drawShot(eye, aim, h.now, TorusHarness::kStep);
  captureTargetTexture(*showTargets.mainTarget, &without);
  int brighter = 0;
  for (size_t b = 0; b < with.rgba.size(); b += 4) {
    const int delta = with.rgba[b] + with.rgba[b + 1] + with.rgba[b + 2] -
                      (without.rgba[b] + without.rgba[b + 1] + without.rgba[b + 2]);
    EXPECT_GE(delta, -3);
    brighter += delta > 30;
  }
  EXPECT_GT(brighter, 2000);
}

// The tori with their shadow casting left out.
class WithoutShadowPass : public Scene {
 public:
  explicit WithoutShadowPass(Scene* scene) : scene(scene) { visible = 1; }
  int32_t init() override { return 0; }
  int32_t update(double, double) override { return 0; }
  int32_t render(RenderPass pass) override { return pass == PassShadow ? 0 : scene->render(pass); }
  Scene* scene;
};

// Blocks shadow the blocks beside them and wheels the wheels next to them:
// the shadow pass only ever darkens.
TEST_F(TorusRenderTest, WheelsShadowThemselvesAndEachOther) {
  fixedCamera = true;
  drawAt(70.0, "torus_outside_70s.png");
  CapturedImage shadowed, unshadowed;
  redrawMain(&shadowed);
  WithoutShadowPass proxy(&h.torus);
  shotStage().scenes[SceneId::Torus] = &proxy;
  redrawMain(&unshadowed);
  int darker = 0, lighter = 0;
  for (size_t b = 0; b < shadowed.rgba.size(); b += 4) {
    const int delta = shadowed.rgba[b] + shadowed.rgba[b + 1] + shadowed.rgba[b + 2] -
                      (unshadowed.rgba[b] + unshadowed.rgba[b + 1] + unshadowed.rgba[b + 2]);
    darker += delta < -30;
    lighter += delta > 3;
  }
  EXPECT_GT(darker, 5000);
  EXPECT_EQ(lighter, 0);
}

// Two updates less than a millisecond apart leave no usable frame step: the
// trails must stay finite rather than divide by zero.
TEST_F(TorusRenderTest, AFrameWithoutTimeStepLeavesFiniteVelocities) {
  fixedCamera = true;
  h.runTo(70.0);
  h.torus.update(h.now, 0.0);
  h.torus.update(h.now, 0.0);
  ASSERT_EQ(h.torus.state().previous.frameStep, 0.0f);
  drawShot(eye, aim, h.now, 0.0);
  captureTargetFloats(*showTargets.velocityTarget, &velocity);
  int covered = 0;
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 800; ++x) {
      if (storedDistance(x, y) <= 2.0f) continue;
      ++covered;
      ASSERT_TRUE(std::isfinite(speed(x, y))) << x << "," << y;
    }
  EXPECT_GT(covered, 10000);
}

// From a still camera, only the wheels' own motion leaves trails: at 70 s
// they sway, at 81.5 s they rest (with the music silent, no beat pushes the
// spin and the radius is back at rest).
TEST_F(TorusRenderTest, OnlyMovingWheelsLeaveVelocity) {
  h.levels = nullptr;
  fixedCamera = true;
  drawAt(70.0, "torus_outside_70s.png");
  const float swaying = meanTorusSpeed();
  h.runTo(81.5 - 2 * TorusHarness::kStep);
  drawAt(81.5, "torus_outside_81s.png");
  const float resting = meanTorusSpeed();
  EXPECT_GT(swaying, 0.05f);
  EXPECT_LT(resting, 0.1f * swaying);
}

}  // namespace
