// The text overlay without a display: laying lines out, the order and timing
// of their letters, the letter frames, bursts, and the ribbon's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/resource_archive.h"
#include "data/embedded.h"
#include "render/camera.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/ribbon.h"
#include "scenes/text_overlay/text_overlay_scene.h"

namespace {

// A straight path from x = 300 to x = -300 at height 100, over key times 0..1.
std::unique_ptr<CameraPath> straightPath() {
  auto track = [](float from, float to) {
    auto t = std::make_unique<SplineTrack>(16, Wrap);
    t->addKey(0, from);
    t->addKey(1, to);
    return t;
  };
  return std::make_unique<CameraPath>(track(300, -300), track(100, 100), track(0, 0));
}

class TextOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every letter one em wide; 'W' two (origin 0.5 plus increment 1.5).
    for (GlyphOutlineMetrics& m : metrics) m.cellIncX = 1.0f;
    GlyphOutlineMetrics& w = metrics[static_cast<unsigned char>('W')];
    w.originX = 0.5f;
    w.cellIncX = 1.5f;
    camera.world.identity();
    ASSERT_EQ(flares.init(), 0);
    scene.link(TextOverlayLinks{&logo, &flares, metrics});
    ASSERT_EQ(scene.init(), 0);
    scene.active = 1;
    logo.active = 1;
  }

  TextItem& item(int i) { return *static_cast<TextItem*>(scene.items().at(i)); }

  // Frames of 10 ms, updating as the frame loop does (logo before overlay).
  void runUntil(double until) {
    for (; now <= until + 1e-9; now = 10.0 + (++frame) / 100.0) {
      logo.update(now, 0.01);
      scene.update(now, 0.01);
    }
  }

  GlyphOutlineMetrics metrics[256];
  LogoScene logo;
  FlareScene flares{FlareLight::Darkening};
  TextOverlayScene scene;
  std::unique_ptr<CameraPath> path = straightPath();
  int frame = 0;
  double now = 10.0;
};

TEST_F(TextOverlayTest, TextIsCentredOnTheMiddleShareOfThePath) {
  ASSERT_TRUE(scene.addTextOnPath("AWA", path.get(), 0.5f, 10.0, 11.0));
  const TextItem& it = item(0);
  EXPECT_EQ(it.letterCount, 3);
  EXPECT_STREQ(it.text, "AWA");
  // Widths 1, 2, 1 of 4, over the middle half.
  EXPECT_DOUBLE_EQ(it.letterParameters[0], 0.25);
  EXPECT_DOUBLE_EQ(it.letterParameters[1], 0.25 + 0.5 * 0.25);
  EXPECT_DOUBLE_EQ(it.letterParameters[2], 0.25 + 0.5 * 0.75);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(it.letterSlots[j], -1);
  EXPECT_EQ(logo.groups().last(), it.group);
}

TEST_F(TextOverlayTest, LettersAppearInOrderOnceTheFrontHasPassedThem) {
  scene.addTextOnPath("ABCD", path.get(), 0.5f, 10.0, 11.0);
  TextItem& it = item(0);
  runUntil(10.0);  // at the start time itself nothing happens yet
  EXPECT_EQ(it.progress, 0.0f);
  EXPECT_EQ(it.group->count, 0);
  EXPECT_FALSE(it.framed);

  // Parameters 0.25, 0.375, 0.5, 0.625: a letter shows in the first frame
  // whose progress lies strictly beyond it.
  const double appears[4] = {10.26, 10.38, 10.51, 10.63};
  runUntil(10.5);
  EXPECT_EQ(it.letterSlots[2], -1) << "a letter at exactly the progress is not shown yet";
  runUntil(11.0);
  for (int j = 0; j < 4; ++j) {
    ASSERT_EQ(it.letterSlots[j], j);
    EXPECT_EQ(it.group->characters[j], "ABCD"[j]);
    EXPECT_EQ(it.group->appearTime[j], static_cast<float>(appears[j])) << j;
    EXPECT_FLOAT_EQ(it.group->sizes[j].x, 30.0f);
  }
  // Each burns in from 1 at 0.35 per second from its own appearance.
  EXPECT_NEAR(it.group->thresh[0], 1.0f - 0.35f * (11.0 - 10.26), 1e-4);
  EXPECT_NEAR(it.group->thresh[3], 1.0f - 0.35f * (11.0 - 10.63), 1e-4);
  runUntil(13.6);
  EXPECT_EQ(it.group->thresh[3], 0.0f);
  EXPECT_EQ(it.progress, 1.0f);
  EXPECT_GT(it.rawProgress, 3.5f);
}

TEST_F(TextOverlayTest, LettersHangBelowThePathUprightAlongTheDirection) {
  // A line up direction tilted towards +z; the path runs along -x.
  scene.fixDirection(Vec4(0, 0.8f, 0.6f, 0));
  scene.addTextOnPath("AB", path.get(), 0.5f, 10.0, 11.0);
  runUntil(11.0);
  const TextItem& it = item(0);
  const Mat4& m = it.letterMatrices[0];
  const Vec4 x = m.column(0), y = m.column(1), z = m.column(2), t = m.translation();
  EXPECT_NEAR(x.x, -1.0f, 1e-5f);
  EXPECT_NEAR(y.y, 0.8f, 1e-5f);
  EXPECT_NEAR(y.z, 0.6f, 1e-5f);
  // z = x cross y: the glyph's front faces along -z of the path's side.
  EXPECT_NEAR(z.y, 0.6f, 1e-5f);
  EXPECT_NEAR(z.z, -0.8f, 1e-5f);
  const Vec4 onPath = path->value(it.letterParameters[0], 0);
  EXPECT_NEAR(t.x, onPath.x, 1e-3f);
  EXPECT_NEAR(t.y, onPath.y - 12.5f * 0.8f, 1e-3f);
  EXPECT_NEAR(t.z, onPath.z - 12.5f * 0.6f, 1e-3f);
  // The group's copy is lowered by 0.4 of the letter height along world y.
  EXPECT_NEAR(it.group->matrices[0].translation().y, t.y - 0.4f * 30.0f, 1e-3f);
}

TEST_F(TextOverlayTest, LettersBurstAfterTheVanishDelayOnceAndForAll) {
  scene.addTextOnPath("ABCD", path.get(), 0.5f, 10.0, 11.0);
  TextItem& it = item(0);
  runUntil(14.26);  // letter 0 appeared at 10.26
  EXPECT_EQ(it.group->shown[0], 1.0f);
  EXPECT_EQ(flares.count(), 0);
  EXPECT_FALSE(flares.active);
  runUntil(14.27);
  EXPECT_EQ(it.group->shown[0], 0.0f);
  EXPECT_EQ(it.group->shown[1], 1.0f);
  EXPECT_EQ(flares.count(), TextOverlayScene::kBurstSpecks);
  EXPECT_TRUE(flares.active && flares.visible && flares.moving());
  EXPECT_EQ(flares.size(), 10.0f);

  // Specks of the first letter are pulled along the line (towards -x, the
  // next letter); each starts 10 steps out from the letter's centre.
  const Vec4 centre = it.group->letterCentre(0);
  float meanStepX = 0;
  for (int f = 0; f < TextOverlayScene::kBurstSpecks; ++f) {
    const Vec4& p = flares.position(f);
    const Vec4& q = flares.previousPosition(f);
    const Vec4 step(p.x - q.x, p.y - q.y, p.z - q.z, 0);
    EXPECT_NEAR(p.y, centre.y + step.y / 0.6f * 10.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(step.y), 0.6f * std::fabs(step.y / 0.6f), 1e-6f);
    const float speed = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z) / 0.6f;
    EXPECT_NEAR(flares.colour(f).x, 0.1f * speed, 1e-4f);
    EXPECT_EQ(flares.motion(f), 1.0f);
    meanStepX += step.x / TextOverlayScene::kBurstSpecks;
  }
  EXPECT_LT(meanStepX, -1.5f);

  // The last letter has no neighbour: its specks spread by the random part
  // alone, at most 0.6 per step on each axis.
  runUntil(20.0);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(it.group->shown[j], 0.0f);
  EXPECT_EQ(it.group->count, 4) << "burst letters never reappear";
  EXPECT_EQ(flares.count(), 4 * TextOverlayScene::kBurstSpecks);
}

TEST_F(TextOverlayTest, LastLetterSpecksSpreadOnlyByChance) {
  scene.addTextOnPath("AB", path.get(), 0.5f, 10.0, 11.0);
  runUntil(16.0);
  ASSERT_EQ(flares.count(), 2 * TextOverlayScene::kBurstSpecks);
  for (int f = TextOverlayScene::kBurstSpecks; f < flares.count(); ++f) {
    const Vec4& p = flares.position(f);
    const Vec4& q = flares.previousPosition(f);
    EXPECT_LE(std::fabs(p.x - q.x), 0.6f + 1e-4f);
    EXPECT_LE(std::fabs(p.y - q.y), 0.6f + 1e-4f);
    EXPECT_LE(std::fabs(p.z - q.z), 0.6f + 1e-4f);
  }
}

TEST_F(TextOverlayTest, LineWhosePathFileIsMissingIsSkipped) {
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  EXPECT_FALSE(scene.addTextFromFile("LOST", "textNowhere.anm", 0.9f, 10.0, 11.0));
  EXPECT_EQ(scene.items().count, 0u);
  EXPECT_EQ(logo.groups().count, 0u);

  ASSERT_TRUE(scene.addTextFromFile("FOUND", "textReclaim.anm", 0.9f, 10.0, 11.0));
  // The file's key times (0 .. 24 s) now run over 0 .. 1.
  const auto* x = dynamic_cast<TrackValue*>(item(0).path->x);
  ASSERT_TRUE(x && x->track);
  EXPECT_EQ(x->track->keys[0].time, 0.0f);
  EXPECT_FLOAT_EQ(x->track->keys[x->track->count - 1].time, 1.0f);
}

struct RibbonCase {
  float progress, raw;
  int rows;     // 0 = not drawn
  float lastU;  // parameter of the last row
  float lastAlpha;
};

class RibbonRowsTest : public ::testing::TestWithParam<RibbonCase> {};

TEST_P(RibbonRowsTest, RowsRunToJustPastTheProgress) {
  const RibbonCase& c = GetParam();
  RibbonRow rows[kRibbonMaxRows];
  const int n = ribbonRows(c.progress, c.raw, rows);
  ASSERT_EQ(n, c.rows);
  if (n == 0) return;
  EXPECT_EQ(rows[0].u, 0.0f);
  // The front row may run past the end; it is held there.
  for (int i = 1; i < n; ++i) EXPECT_GE(rows[i].u, rows[i - 1].u);
  EXPECT_NEAR(rows[n - 1].u, c.lastU, 1e-6f);
  EXPECT_NEAR(rows[n - 1].alphaPath, c.lastAlpha, 1e-6f);
  EXPECT_EQ(rows[n - 1].alphaOffset, rows[n - 1].alphaPath);
  // The first quad's far side carries the fade of the whole line.
  EXPECT_NEAR(rows[0].alphaOffset, std::max(0.0f, 1.0f - c.raw) / 4, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, RibbonRowsTest,
    ::testing::Values(RibbonCase{0.01f, 0.01f, 0, 0, 0},
                      // 17 segments of 1/32 plus the first row.
                      RibbonCase{0.5f, 0.5f, 18, 17.0f / 32, 0.25f * (1 - (0.5f - 17.0f / 32))},
                      RibbonCase{1.0f, 1.0f, 34, 1.0f, 0.25f * (1 - (1 - 33.0f / 32))},
                      // Long after the front passed, the ribbon has faded out.
                      RibbonCase{1.0f, 2.5f, 34, 1.0f, 0.0f}));

}  // namespace
