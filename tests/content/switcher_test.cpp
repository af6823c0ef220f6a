// Cuts, cross-fades and hand-overs of the camera and value switchers.
#include <gtest/gtest.h>

#include "content/camera_path.h"
#include "content/camera_switcher.h"
#include "content/value_tracks.h"

namespace {

// Reports its own start and returns a constant.
class Probe : public ValueSource {
 public:
  explicit Probe(float v) : v(v) {}
  float value(double, double) override { return v; }
  void start(double t, double offset) override {
    startedAt = t;
    startOffset = offset;
    ++starts;
  }
  float v;
  double startedAt = -1, startOffset = -1;
  int starts = 0;
};

}  // namespace

TEST(ValueSwitcher, EmptyListGivesZero) {
  ValueSwitcher s;
  s.reset();
  EXPECT_EQ(s.value(1, 0), 0);
  s.switchNext(1, 0, 0);
  EXPECT_EQ(s.value(2, 0), 0);
}

TEST(ValueSwitcher, ResetDoesNotStartTheFirstEntry) {
  Probe a(1), b(2);
  ValueSwitcher s;
  s.addEntry(&a);
  s.addEntry(&b);
  s.reset();
  EXPECT_EQ(s.value(0, 0), 1);
  EXPECT_EQ(a.starts, 0);
}

TEST(ValueSwitcher, CutChangesTheNextEvaluationAndStartsTheEntry) {
  Probe a(1), b(2);
  ValueSwitcher s;
  s.addEntry(&a);
  s.addEntry(&b);
  s.reset();
  s.switchNext(5, 0, 1.5);
  EXPECT_EQ(s.value(5, 0), 2);
  EXPECT_EQ(b.startedAt, 5);
  EXPECT_EQ(b.startOffset, 1.5);
}

TEST(ValueSwitcher, FadeAveragesAtHalfTimeAndHandsOverAtTheEnd) {
  Probe a(0), b(10);
  ValueSwitcher s;
  s.addEntry(&a);
  s.addEntry(&b);
  s.reset();
  s.switchNext(10, 2, 0);
  EXPECT_EQ(s.value(9, 0), 0);  // before the window the fraction is negative: a alone
  EXPECT_EQ(s.value(10, 0), 0);
  EXPECT_FLOAT_EQ(s.value(11, 0), 5);
  EXPECT_EQ(s.core.current, &a);
  // Unclamped on the frame that passes the end, then handed over.
  EXPECT_FLOAT_EQ(s.value(12.5, 0), 12.5f);
  EXPECT_EQ(s.core.current, &b);
  EXPECT_EQ(s.core.next, nullptr);
  EXPECT_EQ(s.value(13, 0), 10);
}

TEST(ValueSwitcher, WrapsToTheFirstEntryAfterTheLast) {
  Probe a(1), b(2), c(3);
  ValueSwitcher s;
  for (Probe* p : {&a, &b, &c}) s.addEntry(p);
  s.reset();
  const float expected[] = {2, 3, 1, 2};
  for (int i = 0; i < 4; ++i) {
    s.switchNext(i, 0, 0);
    EXPECT_EQ(s.value(i, 0), expected[i]) << "switch " << i;
  }
}

TEST(ValueSwitcher, SwitchDuringAFadeReplacesTheIncomingEntry) {
  Probe a(0), b(10), c(100);
  ValueSwitcher s;
  for (Probe* p : {&a, &b, &c}) s.addEntry(p);
  s.reset();
  s.switchNext(0, 4, 0);
  EXPECT_FLOAT_EQ(s.value(1, 0), 2.5f);
  s.switchNext(2, 4, 0);  // c replaces b; a stays current
  EXPECT_EQ(s.core.current, &a);
  EXPECT_EQ(s.core.next, &c);
  EXPECT_FLOAT_EQ(s.value(4, 0), 50);
  s.value(6, 0);
  EXPECT_EQ(s.core.current, &c);
}

TEST(CameraSwitcher, BlendsAllFourComponents) {
  FixedPoint p(Vec4(0, 0, 0, 0)), q(Vec4(10, 20, 30, 40));
  CameraSwitcher s;
  s.addEntry(&p);
  s.addEntry(&q);
  s.reset();
  s.switchNext(0, 4, 0);
  const Vec4 v = s.value(1, 0);
  EXPECT_FLOAT_EQ(v.x, 2.5f);
  EXPECT_FLOAT_EQ(v.y, 5);
  EXPECT_FLOAT_EQ(v.z, 7.5f);
  EXPECT_FLOAT_EQ(v.w, 10);
}

TEST(CameraSwitcher, SharedEntryRestartsOnItsSecondUse) {
  auto track = [](float v0, float v1) {
    auto t = std::make_unique<SplineTrack>(4, Clamp);
    t->addKey(0, v0);
    t->addKey(10, v1);
    return t;
  };
  CameraPath path(track(0, 100), track(0, 0), track(0, 0));
  FixedPoint other(Vec4(-1, -1, -1, 1));
  CameraSwitcher s;
  s.addEntry(&other);
  s.addEntry(&path);
  s.addEntry(&other);
  s.addEntry(&path);
  s.reset();
  s.switchNext(20, 0, 0);  // path from its own time 0 at show time 20
  EXPECT_FLOAT_EQ(s.value(25, 0).x, 50);
  s.switchNext(30, 0, 0);
  s.switchNext(40, 0, 0);  // the same object again: its clock restarts
  EXPECT_FLOAT_EQ(s.value(40, 0).x, 0);
  EXPECT_FLOAT_EQ(s.value(45, 0).x, 50);
}

TEST(CameraSwitcher, AbsentEntryIsNotTheEndOfTheList) {
  FixedPoint p(Vec4(1, 2, 3, 1)), q(Vec4(4, 5, 6, 1));
  CameraSwitcher s;
  s.addEntry(&p);
  s.addEntry(nullptr);  // a path that failed to load
  s.addEntry(&q);
  s.reset();
  s.switchNext(1, 0, 0);
  EXPECT_EQ(s.value(1, 0).x, 0);  // the absent entry yields the zero vector
  s.switchNext(2, 0, 0);
  EXPECT_EQ(s.value(2, 0).x, 4);
  s.switchNext(3, 0, 0);
  EXPECT_EQ(s.value(3, 0).x, 1);
}
