// The invitation's lines in the show's own frames: the show's camera paths
// and camera events, the lines as laid down at start-up, the letters in the
// logo scene and their specks in the darkening flares, stepped at 30 frames
// per second without drawing and rendered at the moments looked at. Only
// the scenes of the letters (and a ground) are in the world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/resource_archive.h"
#include "base/timeline.h"
#include "content/camera_setup.h"
#include "content/frame_state.h"
#include "data/embedded.h"
#include "render/camera.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"
#include "show/invitation_lines.h"
#include "show/scene_table.h"
#include "show/show_script.h"
#include "tests/scenes/scene_gl.h"

namespace {

constexpr double kStep = 1.0 / 30.0;
constexpr double kFixedDirectionTime = 107.0;

class ShowLines : public SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    mountSizedArchive(pathArchive.bytes, pathArchive.size);
    ASSERT_EQ(setupCameraPaths(paths), 0);
    // After the inits, as at start-up.
    ShowCast cast;
    cast.timeline = &timeline;
    cast.frame = &frame;
    cast.eye = &paths.eye;
    cast.aim = &paths.aim;
    cast.logo = &logo;
    cast.textOverlay = &overlay;
    ASSERT_EQ(logo.init(), 0);
    ASSERT_EQ(flares.init(), 0);
    ASSERT_EQ(overlay.init(), 0);
    script.lay(cast);
    overlay.link(TextOverlayLinks{&logo, &flares, nullptr});
    logo.active = logo.visible = overlay.active = overlay.visible = 1;
    shotStage().scenes[SceneId::Logo] = &logo;
    shotStage().scenes[SceneId::Flares2] = &flares;
    shotStage().scenes[SceneId::TextOverlay] = &overlay;
  }

  // Runs the frames up to t as the show does: timeline, camera, updates.
  void advanceTo(double until) {
    while (now + kStep <= until + 1e-9) {
      now += kStep;
      timeline.run(now, kStep);
      if (!directionFixed && now > kFixedDirectionTime) {
        directionFixed = true;
        overlay.fixDirection(camera.world.column(1));
      }
      setPerspective(800, 450, frame.config.fieldOfView, 2.0f, 3600.0f);
      evaluateCamera(paths, now, kStep, &eye, &aim);
      camera.lookAt(eye, aim);
      logo.update(now, kStep);
      flares.update(now, kStep);
      overlay.update(now, kStep);
    }
  }

  void still(double at, const char* name) {
    advanceTo(at);
    CapturedImage image;
    renderSceneFrame(eye, aim, now, &image, true, frame.fadeLevel);
    writeTestPng(image, name);
  }

  const TextItem& line(int i) const {
    return *static_cast<const TextItem*>(overlay.items().at(static_cast<uint32_t>(i)));
  }

  Timeline timeline;
  FrameState frame;  // the script's fade and field of view
  ShowScript script;
  ShowCamera paths;  // the show's eye and aim
  LogoScene logo;
  FlareScene flares{FlareLight::Darkening};
  TextOverlayScene overlay;
  double now = 0.0;
  bool directionFixed = false;
  Vec4 eye, aim;
};

// How a line shows through the camera of the current frame.
struct LineView {
  bool inFrame = true;     // every letter's centre inside the image, off its edges
  bool facing = true;      // every letter turns its front to the camera
  bool inOrder = true;     // letters run left to right on screen
  float minHeight = 1e9f;  // smallest letter height on screen, pixels
  int left = 800, right = 0, top = 600, bottom = 0;
};

constexpr int kEdgeMargin = 12;
constexpr float kCapHeight = 0.72f;  // of the letter size

LineView viewOf(const TextItem& item) {
  LineView v;
  const LetterGroup& g = *item.group;
  const Vec4 eyePos = camera.world.translation();
  int lastX = -1;
  for (int j = 0; j < item.letterCount; ++j) {
    const int slot = item.letterSlots[j];
    if (slot < 0 || item.text[j] == ' ') continue;
    const Mat4& m = g.matrices[slot];
    const Vec4 base = m.translation();
    const Vec4 up = m.column(1), front = m.column(2);
    const float h = g.sizes[slot].y * kCapHeight;
    const Vec4 top(base.x + up.x * h, base.y + up.y * h, base.z + up.z * h, 1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool seen =
        windowPixelOf(Vec4(base.x, base.y, base.z, 1), &x0, &y0) && windowPixelOf(top, &x1, &y1);
    v.inFrame = v.inFrame && seen && x0 >= kEdgeMargin && x0 < 800 - kEdgeMargin &&
                y1 >= 75 + kEdgeMargin && y0 < 525 - kEdgeMargin;
    // A letter behind the camera has no pixel: its measures would be noise.
    if (!seen) continue;
    const Vec4 toEye(eyePos.x - base.x, eyePos.y - base.y, eyePos.z - base.z, 0);
    v.facing = v.facing && front.x * toEye.x + front.y * toEye.y + front.z * toEye.z > 0;
    v.inOrder = v.inOrder && x0 > lastX;
    lastX = x0;
    v.minHeight = std::min(v.minHeight, std::hypot(float(x1 - x0), float(y1 - y0)));
    v.left = std::min(v.left, x0);
    v.right = std::max(v.right, x0);
    v.top = std::min(v.top, y1);
    v.bottom = std::max(v.bottom, y0);
  }
  return v;
}

TEST_F(ShowLines, EachLineIsReadableInTheFrameWhileItIsWritten) {
  layInvitationText(overlay);
  for (uint32_t i = 0; i < overlay.items().count; ++i) {
    const TextItem& item = line(static_cast<int>(i));
    char name[32];
    std::snprintf(name, sizeof name, "line_%02u.png", i + 1);
    still((item.start + item.end) * 0.5, name);
    // The moment the last letter has appeared.
    advanceTo(item.end + kStep);
    const LineView v = viewOf(item);
    SCOPED_TRACE(::testing::Message()
                 << "line " << i + 1 << " \"" << item.text << "\" at " << now << " s, letters x "
                 << v.left << ".." << v.right << ", y " << v.top << ".." << v.bottom
                 << ", camera at (" << eye.x << ", " << eye.y << ", " << eye.z << ")");
    EXPECT_TRUE(v.inFrame);
    EXPECT_TRUE(v.facing);
    EXPECT_TRUE(v.inOrder) << "mirrored or folded";
    EXPECT_GE(v.minHeight, 15.0f) << "too small to read";
    EXPECT_LE(v.bottom - v.top, 80) << "too slanted to read";
  }
}

// Pixels of the image brighter (or darker) than the reference by more than
// `by`, summed over r, g, b.
int brighter(const CapturedImage& image, const CapturedImage& reference, int by) {
  int n = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4)
    n += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] -
             (reference.rgba[i] + reference.rgba[i + 1] + reference.rgba[i + 2]) >
         by;
  return n;
}
int darker(const CapturedImage& image, const CapturedImage& reference, int by) {
  return brighter(reference, image, by);
}

TEST_F(ShowLines, OneLineBeingWrittenSolidAndBursting) {
  // "TO (RE)CLAIM THE THRONE" alone, through the show's camera of its time.
  const InvitationRow& row = kInvitationLines[1];
  const auto& l = std::get<LineOnFilePath>(row.action);
  ASSERT_TRUE(overlay.addTextFromFile(l.text, l.pathFile, l.spread, row.when.start, row.when.end));
  const TextItem& item = line(0);
  const LetterGroup& g = *item.group;
  struct Moment {
    double at;
    const char* name;
  };
  const Moment moments[] = {
      {49.75, "line_written.png"}, {53.15, "line_solid.png"}, {53.9, "line_bursting.png"}};
  CapturedImage frames[3], empty[3];
  for (int m = 0; m < 3; ++m) {
    still(moments[m].at, moments[m].name);
    renderSceneFrame(eye, aim, now, &frames[m], true, frame.fadeLevel);
    logo.visible = overlay.visible = flares.visible = 0;
    renderSceneFrame(eye, aim, now, &empty[m], true, frame.fadeLevel);
    logo.visible = overlay.visible = 1;
    flares.visible = flares.active;
    if (m == 0) {
      // About half written: the letters behind the front burn brightly, the
      // ribbon runs ahead of them, the rest is still to come.
      EXPECT_GT(g.count, 4);
      EXPECT_LT(g.count, item.letterCount - 4);
      EXPECT_GT(brighter(frames[m], empty[m], 150), 1500);
    } else if (m == 1) {
      // All there, burnt in and solid (the lit letters are dark); the ribbon
      // has faded.
      ASSERT_EQ(g.count, item.letterCount);
      for (int j = 0; j < g.count; ++j) EXPECT_EQ(g.thresh[j], 0.0f) << j;
      EXPECT_LT(brighter(frames[m], empty[m], 150), 200);
      EXPECT_GT(darker(frames[m], empty[m], 30), 3000);
      EXPECT_EQ(flares.count(), 0);
    } else {
      // The first letters have burst into dark specks, the last still stand.
      EXPECT_EQ(g.shown[0], 0.0f);
      EXPECT_EQ(g.shown[g.count - 1], 1.0f);
      EXPECT_GT(flares.count(), 4 * TextOverlayScene::kBurstSpecks);
      EXPECT_GT(darker(frames[m], frames[1], 30), 1000) << "specks darken the sky";
    }
  }
}

}  // namespace
