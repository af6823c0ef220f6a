// The show script against its timeline and stand-in boxes: the event table as
// laid down, the fade course it produces, the boxes it drops and returns.
#include "show/show_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/camera_switcher.h"
#include "content/frame_state.h"
#include "content/random.h"
#include "render/camera.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"

namespace {

// 4000 boxes; the even ones near the axis, the odd ones far out.
class StandInBoxes : public BoxChoreography {
 public:
  int32_t boxCount() const override { return 4000; }
  // Boxes sit on two circles, 0.1 radians apart from one index to the next: box 1 is at about
  // (149.3, 30, 15.0).
  Vec4 boxCentre(int32_t box) const override {
    const float r = box % 2 ? 150.0f : 50.0f;
    return Vec4(r * std::cos(box * 0.1f), 30.0f, r * std::sin(box * 0.1f), 1.0f);
  }
  void releaseBox(int32_t box) override { released.push_back(box); }
  void releaseAll() override { calls.push_back("releaseAll"); }
  // Keeps the order of the calls in held and fails the running test if a box is given a state
  // other than 0.
  void setBoxState(int32_t box, float state) override {
    held.push_back(box);
    EXPECT_EQ(state, 0.0f);
  }
  void placeOnTree() override { calls.push_back("placeOnTree"); }
  void translateTree(const Vec4& offset) override {
    calls.push_back("translateTree");
    treeOffset = offset;
  }

  std::vector<int32_t> released;
  std::vector<int32_t> held;
  std::vector<std::string> calls;
  Vec4 treeOffset;
};

class ShowScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seeding comes before lay, so that random draws made while laying the script repeat from run
    // to run.
    seedRandom(1235);
    cast.timeline = &timeline;
    cast.frame = &frame;
    cast.eye = &eye;
    cast.aim = &aim;
    cast.boxes = &boxes;
    scenes[SceneId::TitleLogo] = &titleLogo;
    cast.scenes = &scenes;
    cast.logo = &logo;
    cast.textOverlay = &overlay;
    script.lay(cast);
  }

  // Runs the timeline at 60 frames per second up to `until`, calling `each`
  // after every frame.
  template <typename F>
  void runTo(double until, F each) {
    // frameNumber is a member, so a later call goes on where the last one stopped: runTo(5.5) ends
    // with frame 330 and the next call begins at 331. A time already passed runs nothing.
    for (; frameNumber <= static_cast<int64_t>(until * 60); ++frameNumber) {
      // Time is divided out of the frame number instead of summed up, so rounding errors don't
      // build up over thousands of frames.
      const double t = frameNumber / 60.0;
      timeline.run(t, 1 / 60.0);
      each(t);
    }
  }

  // Does nothing by itself; the tests read only the active and visible flags that the script
  // switches on it.
  struct TitleScene : Scene {
    int32_t init() override { return 0; }
    int32_t update(double, double) override { return 0; }
    int32_t render(RenderPass) override { return 0; }
  };

  Timeline timeline;
  FrameState frame;
  CameraSwitcher eye, aim;
  StandInBoxes boxes;
  TitleScene titleLogo;
  LogoScene logo;
  TextOverlayScene overlay;
  SceneSet scenes;
  ShowCast cast;
  // The timeline's events carry this object's address in arg1, so it must stay in place once lay
  // has run.
  ShowScript script;
  int64_t frameNumber = 0;
};

// One line per action, naming its arguments.
std::string describe(const ScriptAction& action) {
  // Indexed by entryOf(c->to), so the names must keep the order of the shots' entries.
  static const char* const kShots[] = {"tree", "invites you", "drop",      "invites you again",
                                       "tori", "logo intro",  "invitation"};
  char line[96];
  if (auto* f = std::get_if<Fade>(&action)) {
    // %g prints six significant digits, which is why the fade of one twelfth per second is
    // expected as -0.0833333.
    std::snprintf(line, sizeof line, "fade %g/s", f->perSecond);
  } else if (auto* v = std::get_if<FieldOfView>(&action)) {
    std::snprintf(line, sizeof line, "field of view %g", v->degrees);
  } else if (auto* c = std::get_if<CameraCut>(&action)) {
    std::snprintf(line, sizeof line, "%s to %s over %g from %g",
                  c->part == CameraPart::Eye ? "eye" : "aim", kShots[entryOf(c->to)], c->duration,
                  c->offset);
  } else if (auto* h = std::get_if<SwitchScene>(&action)) {
    std::snprintf(line, sizeof line, "%s %s", rowOf(h->scene).name, h->on ? "on" : "off");
  } else if (std::holds_alternative<DropBoxes>(action)) {
    return "drop a box";
  } else if (std::holds_alternative<StartTitle>(action)) {
    return "title look";
  } else if (std::holds_alternative<RebuildTree>(action)) {
    return "rebuild the tree";
  } else {
    // Whatever no branch above has caught ends here, so a new kind of action needs its own branch
    // or it will be described as returning boxes.
    return "return the boxes";
  }
  return line;
}

TEST_F(ShowScriptTest, LaysDownItsRowsInTheirOrder) {
  // Both are float constants widened to double. The starts are compared exactly below, so plain
  // -0.58 or 59.8 would not match, and the sums keep their grouping, as in (r - 6) + t0, for the
  // same reason.
  const double t0 = static_cast<double>(-0.58f), r = static_cast<double>(59.8f);
  struct Row {
    // Events that run once have 0 for end and period. A continuous event with period 0.1 comes ten
    // times a second.
    double start, end, period;
    uint8_t state;
    const char* action;
  };
  const uint8_t once = kEventOnce, cont = kEventContinuous;
  // In timeline order: sorted by start, equal starts in the order added.
  const Row expected[] = {
      {0.0, 0, 0, once, "field of view 42"},
      {1.0, 10.0, 0, cont, "fade -0.0833333/s"},
      {24.5, 42.0, 0.1, cont, "drop a box"},
      {t0 + 44.5, 0, 0, once, "eye to invites you over 0 from 0"},
      {t0 + 44.5, 0, 0, once, "aim to invites you over 0 from 0"},
      {t0 + 44.5, 0, 0, once, "field of view 40"},
      {t0 + 46.0, 0, 0, once, "flares 1 on"},
      {t0 + 47.0, 0, 0, once, "eye to drop over 0 from 0"},
      {t0 + 47.0, 0, 0, once, "aim to drop over 0 from 0"},
      {t0 + 47.0, 0, 0, once, "field of view 60"},
      {t0 + 49.0, 0, 0, once, "eye to invites you again over 0 from 5"},
      {t0 + 49.0, 0, 0, once, "aim to invites you again over 0 from 5"},
      {t0 + 49.0, 0, 0, once, "field of view 60"},
      {(r - 6) + t0, 0, 0, once, "eye to tori over 6 from 0"},
      {(r - 6) + t0, 0, 0, once, "aim to tori over 6 from 0"},
      {(r - 6) + t0, 0, 0, once, "field of view 60"},
      {r + t0, 0, 0, once, "torus on"},
      {r + t0, 0, 0, once, "box drop off"},
      {86.0, 88.0, 0, cont, "fade 1/s"},
      {88.0, 0, 0, once, "eye to logo intro over 0 from 0"},
      {88.0, 0, 0, once, "aim to logo intro over 0 from 0"},
      {88.0, 0, 0, once, "field of view 70"},
      {88.0, 0, 0, once, "title logo on"},
      {88.0, 0, 0, once, "title look"},
      {88.5, 100.0, 0, cont, "fade -0.2/s"},
      {t0 + 104.6, 0, 0, once, "torus off"},
      {t0 + 104.6, 0, 0, once, "box drop on"},
      {t0 + 104.8, 0, 0, once, "eye to invitation over 10 from 0"},
      {t0 + 104.8, 0, 0, once, "aim to invitation over 10 from 0"},
      {130.0, 0, 0, once, "rebuild the tree"},
      {132.0, 200.0, 0, cont, "return the boxes"},
      {150.0, 170.0, 0, cont, "fade 0.2/s"},
  };
  // These tie the float sums to the times in two decimals by which the cuts are known elsewhere,
  // such as 43.92.
  EXPECT_NEAR(t0 + 44.5, 43.92, 1e-6);
  EXPECT_NEAR((r - 6) + t0, 53.22, 1e-6);
  EXPECT_NEAR(t0 + 104.8, 104.22, 1e-6);

  PtrListCursor c;
  c.begin(timeline.events);
  size_t i = 0;
  while (auto* ev = static_cast<TimelineEvent*>(c.next())) {
    // Must stop the test at a surplus event, since expected[i] is read right after it.
    ASSERT_LT(i, std::size(expected)) << "more events than the script's rows";
    const Row& row = expected[i];
    SCOPED_TRACE(::testing::Message() << "event " << i << " at " << row.start);
    EXPECT_EQ(ev->start, row.start);
    EXPECT_EQ(ev->end, row.end);
    EXPECT_NEAR(ev->period, row.period, 1e-12);
    EXPECT_EQ(ev->state, row.state);
    // Each event has to carry the script's own address as its first argument.
    EXPECT_EQ(ev->arg1, reinterpret_cast<uintptr_t>(&script));
    EXPECT_EQ(describe(eventRowOf<ScriptAction>(*ev)->action), row.action);
    ++i;
  }
  // The loop catches surplus events only; this catches too few. The next line ties the table to
  // kShowScriptRows as well.
  EXPECT_EQ(i, std::size(expected));
  EXPECT_EQ(i, kShowScriptRows);
}

TEST_F(ShowScriptTest, FadeCourseAcrossTheShow) {
  frame.fadeLevel = 1.0f;
  struct Check {
    double t;
    float level;
  };
  // 0.25 from 10 s, black by 86.75 s, clear by 93.5 s, black again by 155 s.
  const Check checks[] = {{0.5, 1.0f},  {5.5, 0.625f}, {10.0, 0.25f}, {85.9, 0.25f}, {86.75, 1.0f},
                          {88.4, 1.0f}, {93.5, 0.0f},  {149.9, 0.0f}, {155.0, 1.0f}, {156.0, 1.0f}};
  for (const Check& check : checks) {
    // The checks must be in rising time order, because runTo only moves forward.
    runTo(check.t, [](double) {});
    // One frame of the fastest fade, 1 per second, changes the level by about 0.017, so 0.02
    // allows for a frame's difference.
    EXPECT_NEAR(frame.fadeLevel, check.level, 0.02) << "at " << check.t << " s";
  }
}

TEST_F(ShowScriptTest, DropsFarBoxesTenTimesASecondAndCutsTheCamera) {
  for (int32_t entry : script.dropTable) {
    EXPECT_GE(entry, 1999) << "drops come from the upper half of the boxes";
    const Vec4 p = boxes.boxCentre(entry);
    EXPECT_GT(std::hypot(p.x, p.z), kDropMinRadius);
  }
  // The drop event runs from 24.5 s to 42 s, which is 17.5 s at ten a second, or 175 boxes; by 43
  // s it is over.
  runTo(43.0, [](double) {});
  // About 175 of the 256 entries; the script never runs out of them.
  EXPECT_GE(boxes.released.size(), 170u);
  EXPECT_LE(boxes.released.size(), 176u);
  // Drops start with the table's first entry.
  EXPECT_EQ(boxes.released[0], script.dropTable[0]);

  // Cleared just before the cut, so that the check below sees only what the next frames do to this
  // global camera.
  camera.cutFrames = 0;
  runTo(43.95, [](double) {});
  // Eye and aim are both cut at this time, yet the expected value is 1.
  EXPECT_EQ(camera.cutFrames, 1) << "the cut at 43.92 s reports no camera motion";
  EXPECT_FLOAT_EQ(frame.config.fieldOfView, 40.0f);
}

TEST_F(ShowScriptTest, TitlePartMovesTheTreeAndBoxesReturnAtTheirRate) {
  // Stops short of 88 s to read the values before the title look changes them.
  runTo(87.9, [](double) {});
  EXPECT_EQ(overlay.vanishDelay(), 4.0f);
  EXPECT_EQ(logo.outlineWidth(), 2.0f);
  // Frame 5280 falls exactly on 88.0, and events starting at that time must already have run in
  // it.
  runTo(88.0, [](double) {});
  EXPECT_EQ(titleLogo.active, 1);
  // Letters from here on: white-lit, thin outlines; lines stay longer with
  // wider, flatter letters.
  EXPECT_EQ(logo.material().diffuse.x, 1.0f);
  // The three colours are sampled through a different component each: diffuse x, specular y,
  // ambient z.
  EXPECT_EQ(logo.material().specular.y, 1.0f);
  EXPECT_EQ(logo.material().ambient.z, 1.0f);
  EXPECT_EQ(logo.material().shininess, 32.0f);
  EXPECT_EQ(logo.outlineWidth(), 1.0f);
  EXPECT_EQ(overlay.vanishDelay(), 7.0f);
  EXPECT_EQ(overlay.letterSize().x, 40.0f);
  EXPECT_EQ(overlay.letterSize().y, 25.0f);
  EXPECT_EQ(overlay.letterSize().z, 20.0f);
  EXPECT_EQ(overlay.letterSize().w, 0.0f);
  EXPECT_EQ(titleLogo.visible, 1);
  EXPECT_FLOAT_EQ(boxes.treeOffset.x, 90.0f);
  EXPECT_FLOAT_EQ(frame.config.fieldOfView, 70.0f);

  // The rebuild at 130 s must put the boxes on the tree before it releases them, after the move
  // made at 88 s. The return starts only at 132 s, so no box may be held yet.
  runTo(131.0, [](double) {});
  const std::vector<std::string> want = {"translateTree", "placeOnTree", "releaseAll"};
  EXPECT_EQ(boxes.calls, want);
  EXPECT_TRUE(boxes.held.empty());

  runTo(137.0, [](double) {});
  // 5 s at 280 per second, give or take the frame the event started in.
  EXPECT_NEAR(static_cast<double>(boxes.held.size()), 5 * 280, 6);
  // Boxes come back in index order from 0, with no gap and none twice.
  for (size_t i = 0; i < boxes.held.size(); ++i) ASSERT_EQ(boxes.held[i], int32_t(i));
}

// Calls handle directly to choose the frame length. Half a second at 280 per second gives 140
// boxes; 37.5 s would give 10500, but only the remaining 3860 may follow. The call that reaches
// the last box still returns 0, and the next one returns 1 without touching a box.
TEST_F(ShowScriptTest, ALongFrameReturnsManyBoxesButNeverMoreThanAll) {
  EXPECT_EQ(script.handle(ReturnBoxes{}, 132.5, 0.5), 0);
  EXPECT_EQ(boxes.held.size(), 140u);
  EXPECT_EQ(script.handle(ReturnBoxes{}, 170.0, 37.5), 0);
  EXPECT_EQ(boxes.held.size(), 4000u);
  EXPECT_EQ(script.handle(ReturnBoxes{}, 170.1, 0.1), 1) << "all boxes handled: finished";
  EXPECT_EQ(boxes.held.size(), 4000u);
}

}  // namespace
