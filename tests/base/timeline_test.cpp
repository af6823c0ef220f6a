// Timeline: firing order, continuous and periodic calls, finishing, and
// frames that jump over several starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/timeline.h"

namespace {

// The callbacks append what they receive to one shared vector, calls, and the tests drive a
// Timeline with run(time, step) and read that vector back. Each event carries a tag as its first
// argument, so a recorded call can be traced to the event that made it. The vector outlives a
// single test, so the fixture empties it before each one, while the Timeline is a fixture member
// and starts new.
struct Call {
  uintptr_t tag;
  double time;
  double step;
};

std::vector<Call> calls;

// The return value steers a continuous event: 0 keeps it active, while the 1 from recordAndFinish
// ends it.
int record(double time, double step, uintptr_t tag, uintptr_t, uintptr_t, uintptr_t) {
  calls.push_back({tag, time, step});
  return 0;
}

int recordAndFinish(double time, double step, uintptr_t tag, uintptr_t, uintptr_t, uintptr_t) {
  calls.push_back({tag, time, step});
  return 1;
}

std::vector<uintptr_t> tags() {
  std::vector<uintptr_t> out;
  for (const Call& c : calls) out.push_back(c.tag);
  return out;
}

class TimelineTest : public testing::Test {
 protected:
  void SetUp() override { calls.clear(); }

  void once(uintptr_t tag, double start) { timeline.add(record, tag, 0, 0, 0, 0, start, 0, 0); }
  // The rate is in calls per second. Zero means one call per frame with the frame's own time and
  // step.
  void continuous(uintptr_t tag, double start, double end, double rate = 0) {
    timeline.add(record, tag, 0, 0, 0, 1, start, end, rate);
  }

  Timeline timeline;
};

TEST_F(TimelineTest, EqualStartsFireInOrderOfAdding) {
  once(1, 5);
  once(2, 5);
  once(3, 5);
  timeline.run(4.9, 0.1);
  EXPECT_TRUE(calls.empty());
  timeline.run(5.0, 0.1);
  EXPECT_EQ(tags(), (std::vector<uintptr_t>{1, 2, 3}));
}

TEST_F(TimelineTest, EventsAreSortedByStartWithEqualStartsAfterEarlierOnes) {
  once(1, 20);
  once(2, 10);
  once(3, 20);
  once(4, 10);
  once(5, 0);
  std::vector<double> starts;
  std::vector<uintptr_t> order;
  for (uint32_t i = 0; i < timeline.events.count; ++i) {
    auto* e = static_cast<TimelineEvent*>(timeline.events.at(i));
    starts.push_back(e->start);
    order.push_back(e->arg1);
  }
  EXPECT_EQ(starts, (std::vector<double>{0, 10, 10, 20, 20}));
  EXPECT_EQ(order, (std::vector<uintptr_t>{5, 2, 4, 1, 3}));
}

TEST_F(TimelineTest, OneShotGetsTheFrameTimeNotItsStart) {
  once(1, 10);
  timeline.run(12.25, 0.5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].time, 12.25);
  EXPECT_EQ(calls[0].step, 0.5);
  timeline.run(13, 0.75);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimelineTest, ClockJumpFiresEveryPassedStartInStartOrder) {
  once(3, 3);
  once(1, 1);
  continuous(9, 2, 100);
  once(2, 2);
  once(4, 50);
  // This frame puts the clock at 0 with nothing due, so the next one jumps over the starts at 1, 2
  // and 3 together. The start at 50 stays ahead.
  timeline.run(0, 0);
  timeline.run(5, 5);
  // The continuous event is activated in start order and called in step 3,
  // after every one-shot of the frame.
  EXPECT_EQ(tags(), (std::vector<uintptr_t>{1, 2, 3, 9}));
  for (const Call& c : calls) EXPECT_EQ(c.time, 5);
}

TEST_F(TimelineTest, ContinuousRunsFromStartToEndInclusiveThenStopsWithoutACall) {
  continuous(1, 1, 10);
  const double frames[] = {0.5, 1.0, 5.0, 10.0, 10.01, 11.0};
  std::vector<double> calledAt;
  for (double t : frames) {
    // Emptied for each frame, so that calledAt gains only the calls of this frame and not the
    // earlier ones again.
    calls.clear();
    timeline.run(t, 0.01);
    for (const Call& c : calls) calledAt.push_back(c.time);
  }
  EXPECT_EQ(calledAt, (std::vector<double>{1.0, 5.0, 10.0}));
  EXPECT_EQ(timeline.active.count, 0u);
  // A finished event leaves the active list but keeps its place in events, where its state can
  // still be read.
  EXPECT_EQ(static_cast<TimelineEvent*>(timeline.events.at(0))->state, kEventFinished);
}

TEST_F(TimelineTest, ContinuousCallbackFinishesItself) {
  timeline.add(recordAndFinish, 1, 0, 0, 0, 1, 0, 100, 0);
  timeline.run(1, 1);
  timeline.run(2, 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(timeline.active.count, 0u);
}

TEST_F(TimelineTest, PeriodicCatchesUpWithOneCallPerPeriod) {
  continuous(1, 24.5, 42, 10);
  timeline.run(24.4, 0.1);
  // At 10 calls a second from 24.5, the calls at 24.6 and 24.7 are due by now and each gets its
  // own due time, not the frame's. The next falls at 24.8, so the frame at 24.78 adds none and the
  // one at 24.81 adds one. A tenth has no exact binary form, hence the tolerance on the times.
  timeline.run(24.75, 0.35);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NEAR(calls[0].time, 24.6, 1e-9);
  EXPECT_NEAR(calls[1].time, 24.7, 1e-9);
  EXPECT_EQ(calls[0].step, 0.1);
  EXPECT_EQ(calls[1].step, 0.1);
  timeline.run(24.78, 0.03);
  EXPECT_EQ(calls.size(), 2u);
  timeline.run(24.81, 0.03);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TimelineTest, PeriodicFirstCallComesOnePeriodAfterStart) {
  // Four calls a second give a period of 0.25, which is exact in binary, so the time can be
  // compared for equality below.
  continuous(1, 2, 10, 4);
  timeline.run(2, 0);
  timeline.run(2.2, 0.2);
  EXPECT_TRUE(calls.empty());
  timeline.run(2.25, 0.05);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].time, 2.25);
}

TEST_F(TimelineTest, PeriodicStopsAtOnceWhenTheCallbackFinishes) {
  timeline.add(recordAndFinish, 1, 0, 0, 0, 1, 0, 100, 10);
  timeline.run(0.55, 0.55);  // five periods due
  timeline.run(1.0, 0.45);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(timeline.active.count, 0u);
}

// Past the end nothing is caught up, however many periods were missed.
TEST_F(TimelineTest, PeriodicPastItsEndFinishesWithoutCatchingUp) {
  // The first frame comes before the first call, due at 0.1. The second lands beyond the end at 1,
  // so the calls due from 0.1 on are dropped.
  continuous(1, 0, 1, 10);
  timeline.run(0.05, 0.05);
  timeline.run(5, 4.95);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(timeline.active.count, 0u);
}

TEST_F(TimelineTest, SweepRemovesNeighbouringFinishedEvents) {
  // Events 1 and 2 are neighbours and end together: a sweep that removed one by index and then
  // stepped on would miss the other. Event 4 covers the last place in the list.
  continuous(1, 0, 2);
  continuous(2, 0, 2);
  continuous(3, 0, 10);
  continuous(4, 0, 2);
  timeline.run(1, 1);
  EXPECT_EQ(timeline.active.count, 4u);
  calls.clear();
  timeline.run(3, 2);
  ASSERT_EQ(timeline.active.count, 1u);
  EXPECT_EQ(static_cast<TimelineEvent*>(timeline.active.at(0))->arg1, 3u);
  EXPECT_EQ(tags(), std::vector<uintptr_t>{3});
}

int storeThroughPointers(double time, double, uintptr_t target, uintptr_t source, uintptr_t,
                         uintptr_t marker) {
  *reinterpret_cast<double*>(target) = *reinterpret_cast<const double*>(source) + time;
  return marker == UINTPTR_MAX ? 0 : 1;
}

// The arguments are word-sized so that objects can be handed over by address.
TEST_F(TimelineTest, ArgumentsCarryFullPointers) {
  double target = 0;
  // One object is static and the other on the stack, so the two addresses come from different
  // regions of memory. An address cut to fewer bits would not lead back to its object.
  static const double source = 0.5;
  timeline.add(storeThroughPointers, reinterpret_cast<uintptr_t>(&target),
               reinterpret_cast<uintptr_t>(&source), 0, UINTPTR_MAX, 0, 3, 0, 0);
  timeline.run(3, 0.02);
  // The source's 0.5 plus the frame time of 3.
  EXPECT_EQ(target, 3.5);
}

}  // namespace
