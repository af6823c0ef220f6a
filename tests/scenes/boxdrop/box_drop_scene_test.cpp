// The box-drop scene around its simulation: the start-up leaves the boxes
// held on their way to the tree with the letters on it, the events are
// registered at the show's times, long frames run as several steps, and the drop,
// the scatter and the floor splashes do what the show needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/timeline.h"
#include "content/frame_state.h"
#include "scenes/boxdrop/box_drop_scene.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/floor/floor_scene.h"
#include "scenes/logo/letter_group.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/music_cues.h"
#include "tests/render/gl_context.h"

namespace {

const FloorSplash kCentre{SplashPlace::Centre};
const FloorSplash kAround{SplashPlace::Circling};

// Ten wheels in a row, each of ring radius 100 and tube radius 10.
class TenTori : public BoxTori {
 public:
  TenTori() {
    for (int i = 0; i < 10; ++i) {
      positions[i] = Vec4(-900 + 200.0f * i, 300, 0, 0);
      radii[i] = 100;
      minorRadii[i] = 10;
    }
  }
  void queryTori(ToriView* view) override {
    view->count = 10;
    view->positions = positions;
    view->radii = radii;
    view->minorRadii = minorRadii;
  }
  void addSpark(int32_t torus, int32_t) override { ++sparks[torus]; }

  Vec4 positions[10];
  float radii[10], minorRadii[10];
  int sparks[10] = {};
};

float distanceBetween(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

constexpr double T0 = kTimeOffset;
const double R = static_cast<double>(static_cast<float>(kShowConstantR));

class BoxDropSceneTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!openTestGlContext()) return;
    logo = new LogoScene;
    timeline = new Timeline;
    frame = new FrameState;
    scene = new BoxDropScene;
    relink();
    ready = scene->init() == 0;
  }
  // The suite's timeline, frame state and logo, with what a test adds.
  static void relink(FloorScene* floor = nullptr, FlareScene* flares = nullptr,
                     BoxTori* tori = nullptr) {
    BoxDropLinks links;
    links.timeline = timeline;
    links.frame = frame;
    links.logo = logo;
    links.floor = floor;
    links.flares = flares;
    links.tori = tori;
    scene->link(links);
  }
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(ready);
  }

  static inline LogoScene* logo = nullptr;
  static inline Timeline* timeline = nullptr;
  static inline FrameState* frame = nullptr;
  static inline BoxDropScene* scene = nullptr;
  static inline bool ready = false;
};

// The scene's events on the timeline, in timeline order.
std::vector<const TimelineEvent*> sceneEvents(const Timeline& timeline) {
  std::vector<const TimelineEvent*> out;
  for (PtrListNode* n = timeline.events.head; n; n = n->next) {
    const auto* e = static_cast<const TimelineEvent*>(n->data);
    const BoxDropRow* row = eventRowOf<BoxDropAction>(*e);
    if (row >= kBoxDropEvents && row < kBoxDropEvents + kBoxDropEventRows) out.push_back(e);
  }
  return out;
}

TEST_F(BoxDropSceneTest, StartUpLeavesTheBoxesOnTheirWayIntoTheTree) {
  EXPECT_EQ(scene->boxCount(), BoxDropScene::kBoxes);
  EXPECT_FALSE(scene->active);
  EXPECT_EQ(scene->tree().pointCount, 128);
  int held = 0;
  for (int b = 0; b < scene->boxCount(); ++b) held += scene->simulation().isHeld(b) ? 1 : 0;
  EXPECT_EQ(held, scene->boxCount());
  EXPECT_EQ(scene->simulation().poolSize(), 0);
  // Forty steps at 15 % of the remaining way: within 0.2 % of it.
  const Vec4 c = scene->boxCentre(1000), t = scene->simulation().boxTargets()[1000];
  EXPECT_LT(std::fabs(c.y - t.y), 10.0f);
  const LetterGroup* letters = scene->treeLetters();
  ASSERT_NE(letters, nullptr);
  EXPECT_EQ(letters->count, 16);
  EXPECT_EQ(letters->characters[0], 'T');
  EXPECT_EQ(letters->characters[15], 'S');
  EXPECT_EQ(scene->simulation().vertexColours()[0].x, 1.0f);
}

TEST_F(BoxDropSceneTest, EventsComeAtTheShowsTimes) {
  struct Expected {
    double start, end, period;
    bool continuous;
    BoxDropAction action;
  };
  const FloorSplash centre{SplashPlace::Centre}, around{SplashPlace::Circling};
  // In the order they are added; the timeline keeps them sorted by start,
  // equal starts in that order.
  std::vector<Expected> expected = {
      {T0 + 25, 0, 0, false, AddSecondWord{}},
      {T0 + 45.5, 0, 0, false, DropTree{}},
  };
  // The splashes listen where the music cues say (song_triggers checks the
  // song against the same cues).
  for (const cues::Cue& c : cues::kCentreSplashes)
    expected.push_back({c.from, c.to, 0.01, true, centre});
  for (const cues::Cue& c : cues::kCirclingSplashes)
    expected.push_back({c.from, c.to, 0.01, true, around});
  expected.push_back({T0 + 46, 0, 0, false, ScatterBoxes{}});
  expected.push_back({T0 + 46, 78, 0, true, SpinTori{}});
  float gather = 51.42f;
  for (int k = 0; k < 10; ++k, gather += 0.55f)
    expected.push_back({gather, 600, 0, true, GatherTorus{}});
  expected.push_back({R + T0, 0, 0, false, ReturnToTorus{}});
  // The first words' letters are bound to their channels at 1 s and 8 s.
  expected.push_back({1.0, 0, 0, false, BindWord{TreeWord::The}});
  expected.push_back({8.0, 0, 0, false, BindWord{TreeWord::Crimson}});
  expected.push_back({8.0, 0, 0, false, BindWord{TreeWord::Walrus}});
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Expected& a, const Expected& b) { return a.start < b.start; });

  const std::vector<const TimelineEvent*> events = sceneEvents(*timeline);
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const Expected& x = expected[i];
    EXPECT_DOUBLE_EQ(events[i]->start, x.start) << i;
    EXPECT_EQ(events[i]->state, x.continuous ? kEventContinuous : kEventOnce) << i;
    if (x.continuous) {
      EXPECT_DOUBLE_EQ(events[i]->end, x.end) << i;
      EXPECT_DOUBLE_EQ(events[i]->period, x.period) << i;
    }
    const BoxDropAction& action = eventRowOf<BoxDropAction>(*events[i])->action;
    ASSERT_EQ(action.index(), x.action.index()) << i;
    if (const auto* splash = std::get_if<FloorSplash>(&action)) {
      EXPECT_EQ(splash->place, std::get<FloorSplash>(x.action).place) << i;
    }
    if (const auto* bind = std::get_if<BindWord>(&action)) {
      EXPECT_EQ(bind->word, std::get<BindWord>(x.action).word) << i;
    }
  }
}

// At its time each of the first words has its letters' thresholds bound to
// its follower, in reading order.
TEST_F(BoxDropSceneTest, TheFirstWordsAreBoundToTheirFollowersAtTheirTimes) {
  const LetterGroup* letters = scene->treeLetters();
  ASSERT_NE(letters, nullptr);
  timeline->run(0.9, 0.01);
  EXPECT_EQ(scene->binding(TreeWord::The).targets.count, 0u);
  timeline->run(1.0, 0.01);
  EXPECT_EQ(scene->binding(TreeWord::The).targets.count, 3u);
  EXPECT_EQ(scene->binding(TreeWord::Crimson).targets.count, 0u);
  timeline->run(8.0, 0.01);
  struct Word {
    TreeWord word;
    int first, end;
  } words[] = {{TreeWord::The, 0, 3}, {TreeWord::Crimson, 3, 10}, {TreeWord::Walrus, 10, 16}};
  for (const Word& w : words) {
    const PtrList& targets = scene->binding(w.word).targets;
    ASSERT_EQ(targets.count, static_cast<uint32_t>(w.end - w.first));
    for (int i = w.first; i < w.end; ++i)
      EXPECT_EQ(targets.at(static_cast<uint32_t>(i - w.first)), &letters->thresh[i]) << i;
  }
}

// A long frame runs as equal steps within the limit, of about the 60 fps
// length the boxes were tuned at; a frame without time still moves them.
TEST_F(BoxDropSceneTest, LongFramesRunAsSeveralStepsAndNothingMovesWhileInactive) {
  const Vec4 before = scene->boxCentre(7);
  scene->update(1.0, 0.5);  // inactive
  EXPECT_EQ(scene->boxCentre(7).x, before.x);
  EXPECT_EQ(scene->currentStep(), 0.03f) << "the start-up's last step";

  scene->active = 1;
  struct Case {
    double dt;
    int steps;
    float step;
  } cases[] = {{0.5, 30, 0.5f / 30},     {0.0, 1, 0.01f},    {0.0005, 1, 0.01f},
               {0.02, 1, 0.02f},         {0.025, 1, 0.025f}, {0.1, 6, 0.1f / 6},
               {1.0 / 15, 4, 1.0f / 60}, {0.04, 2, 0.02f},   {0.031, 2, 0.0155f}};
  double previous = scene->currentStep();
  for (const Case& c : cases) {
    EXPECT_EQ(BoxDropScene::stepsFor(c.dt < BoxDropScene::kMinStep ? 0 : c.dt), c.steps) << c.dt;
    scene->update(1.0, c.dt);
    EXPECT_FLOAT_EQ(static_cast<float>(scene->currentStep()), c.step) << c.dt;
    EXPECT_LE(scene->currentStep(), BoxDropScene::kMaxStep) << c.dt;
    // The velocity pass reads the step before the last: within a frame it
    // is the frame's own step length.
    EXPECT_EQ(scene->previousStep(), c.steps > 1 ? scene->currentStep() : previous) << c.dt;
    previous = scene->currentStep();
  }
  scene->active = 0;
}

TEST_F(BoxDropSceneTest, SplashesFollowTheirChannelsAndThePairKeepsTurning) {
  FloorScene floor;
  relink(&floor);
  frame->levels = MusicLevels();
  const float angle = scene->splashAngle();

  scene->handle(kCentre, 0, 0.01);  // quiet: nothing
  scene->handle(kAround, 0, 0.01);
  EXPECT_FLOAT_EQ(scene->splashAngle(), angle + 0.022f);
  int32_t total = 0;
  for (int i = 0; i < RippleField::kCells; ++i) total += floor.ripples().current()[i];
  EXPECT_EQ(total, 0);

  frame->levels.left[3] = 1.5f;  // the drums splash the centre
  scene->handle(kCentre, 0, 0.01);
  EXPECT_FLOAT_EQ(scene->splashAngle(), angle + 0.022f);
  // Four close hits on the four cells around the centre, the scatter along
  // the diagonal through it.
  for (int r = 31; r <= 32; ++r)
    for (int c = 31; c <= 32; ++c) EXPECT_GT(floor.ripples().height(r, c), 0) << r << ", " << c;
  for (int i = 0; i < RippleField::kCells; ++i) {
    const int r = i / 64, c = i % 64;
    const bool close = (r == 31 || r == 32) && (c == 31 || c == 32);
    if (floor.ripples().current()[i] != 0 && !close) {
      EXPECT_EQ(r, c) << "off the diagonal: " << r << ", " << c;
    }
  }
  frame->levels.left[3] = 0;
  relink();
}

TEST_F(BoxDropSceneTest, DropAndScatterFreeEveryBox) {
  FlareScene flares;
  relink(nullptr, &flares);
  const LetterGroup* group = scene->treeLetters();
  frame->config.postProcess = 0;
  scene->handle(DropTree{}, 0, 0);
  EXPECT_EQ(frame->config.postProcess, 1);
  EXPECT_EQ(scene->treeLetters(), nullptr);
  EXPECT_EQ(logo->groups().contains(group), -1);
  EXPECT_EQ(scene->simulation().poolSize(), scene->boxCount());
  for (int b = 0; b < scene->boxCount(); ++b) ASSERT_FALSE(scene->simulation().isHeld(b));

  scene->handle(ScatterBoxes{}, 0, 0);
  EXPECT_EQ(scene->simulation().poolSize(), scene->boxCount());
  relink();
  scene->active = 0;
}

TEST_F(BoxDropSceneTest, EachGatherTakesATenthOfTheBoxesAndTheBurstBringsThemBack) {
  scene->handle(ScatterBoxes{}, 0, 0);
  TenTori tori;
  FlareScene flares;
  flares.init();
  relink(nullptr, &flares, &tori);
  scene->active = 1;

  const GatherTorus gather;
  EXPECT_EQ(scene->handle(gather, 51.42, 0), 0);  // first frame: starts counting
  EXPECT_EQ(scene->handle(gather, 51.52, 0), 0);  // 0.1 s at 2000 per second
  EXPECT_EQ(tori.sparks[0], 200);
  EXPECT_EQ(scene->handle(gather, 55.0, 0), 1) << "a long frame still takes only 400";
  EXPECT_EQ(tori.sparks[0], 400);
  EXPECT_EQ(flares.count(), 400);
  EXPECT_EQ(scene->simulation().poolSize(), scene->boxCount() - 400);
  EXPECT_EQ(scene->handle(gather, 55.01, 0), 0) << "the next torus counts from its own first frame";
  EXPECT_EQ(tori.sparks[1], 0);
  EXPECT_EQ(scene->handle(gather, 55.11, 0), 0);
  EXPECT_EQ(tori.sparks[1], 200) << "the second torus fills";
  EXPECT_EQ(tori.sparks[0], 400);
  int held[2] = {};
  for (int b = 0; b < scene->boxCount(); ++b) {
    if (!scene->simulation().isHeld(b)) continue;
    const int i = scene->torusOf(b);
    ASSERT_TRUE(i == 0 || i == 1) << b;
    ++held[i];
    EXPECT_LE(distanceBetween(scene->simulation().boxTargets()[b], tori.positions[i]), 120.5f);
  }
  EXPECT_EQ(held[0], 400);
  EXPECT_EQ(held[1], 200);

  // The spin turns a gathered box's target about the torus' x axis.
  scene->handle(SpinTori{}, 56.0, 0.1);  // angles were 0: targets stay where they are
  scene->handle(SpinTori{}, 56.1, 0.1);
  for (int b = 0; b < scene->boxCount(); ++b) {
    if (!scene->simulation().isHeld(b)) continue;
    const Vec4 t = scene->simulation().boxTargets()[b];
    if (scene->torusOf(b) != 0) continue;
    const Vec4 v = scene->torusOffset(b);
    EXPECT_NEAR(t.x, tori.positions[0].x + v.x, 1e-3f);
    EXPECT_NEAR(distanceBetween(t, tori.positions[0]), std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z),
                1e-2f);
    EXPECT_FALSE(t.y == tori.positions[0].y + v.y && t.z == tori.positions[0].z + v.z);
    break;
  }

  // The burst: every box free, box 400 i + j around torus i, unchanged in
  // shape, moving by a small turn.
  const Vec4 edgeBefore(scene->simulation().positions()[1].x - scene->simulation().positions()[0].x,
                        0, 0, 0);
  scene->burstFromTorus(104.02);
  EXPECT_EQ(scene->simulation().poolSize(), scene->boxCount());
  for (int b = 0; b < scene->boxCount(); b += 97) {
    ASSERT_FALSE(scene->simulation().isHeld(b));
    EXPECT_LE(distanceBetween(scene->boxCentre(b), tori.positions[b / 400]), 120.5f) << b;
    const Vec4& p = scene->simulation().positions()[kBoxCorners * b];
    const Vec4& old = scene->simulation().previousPositions()[kBoxCorners * b];
    EXPECT_LT(distanceBetween(p, old), 0.03f * 120.5f) << b;
  }
  EXPECT_NEAR(scene->simulation().positions()[1].x - scene->simulation().positions()[0].x,
              edgeBefore.x, 1e-4f);

  relink();
  scene->active = 0;
}

}  // namespace
