// Which frames a capture writes and runs, how workers share them, and the
// soundtrack's share of each frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/capture_plan.h"

namespace {

// Options are filled in directly, without the parser, and planCapture turns them into an ascending
// list of frame numbers. That list is what the schedule walks through and what the workers divide
// among themselves. The soundtrack's share of a frame follows from its number and the frame rate
// alone.
CapturePlan spanPlan(double from, double to, int fps = 60) {
  CaptureOptions o;
  o.from = from;
  o.to = to;
  o.fps = fps;
  return planCapture(o);
}

TEST(CapturePlan, SpanIsHalfOpenInFrames) {
  struct Case {
    double from, to;
    int fps;
    uint32_t first, count;
  };
  // Frame n belongs to a span when its time n / fps is at or after the start and before the end.
  // From 1.001 to 1.01 at 60 fps is 60.06 to 60.6 in frames, with no whole number between, so the
  // plan is empty.
  const Case cases[] = {
      {0, 3, 60, 0, 180}, {2.5, 3, 60, 150, 30},    {0.1, 0.2, 60, 6, 6},   {0, 156, 60, 0, 9360},
      {0, 1, 24, 0, 24},  {1.001, 1.01, 60, 61, 0}, {0.7, 0.71, 30, 21, 1},
  };
  for (const Case& c : cases) {
    const CapturePlan p = spanPlan(c.from, c.to, c.fps);
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    ASSERT_EQ(p.frames.size(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(p.frames.front(), c.first);
    EXPECT_EQ(p.frames.back(), c.first + c.count - 1);
  }
}

TEST(CapturePlan, StillTimesTakeTheNearestFrameOnceEach) {
  CaptureOptions o;
  // 1.23 s is 73.8 frames, so frame 74 is taken, and its still is named after that frame's time,
  // 1.233 s, not the time asked for.
  o.at = {45.5, 1.23, 45.5, 0.0};
  const CapturePlan p = planCapture(o);
  EXPECT_EQ(p.frames, (std::vector<uint32_t>{0, 74, 2730}));
  EXPECT_EQ(stillName(2730, 60), "t045.500.png");
  EXPECT_EQ(stillName(74, 60), "t001.233.png");
  EXPECT_EQ(stillName(150, 60), "t002.500.png");
  EXPECT_EQ(stillName(9360, 60), "t156.000.png");
}

// Advance until the frame before a written one, which is drawn unwritten.
TEST(CapturePlan, ScheduleDrawsTheFrameBeforeEachWrittenRun) {
  CapturePlan p;
  p.frames = {3, 4, 7};
  FrameSchedule s(p);
  std::string works;
  for (uint32_t n = 0; !s.done(n); ++n) {
    const FrameWork w = s.work(n);
    works += w == FrameWork::Write ? 'W' : w == FrameWork::Draw ? 'D' : 'a';
  }
  EXPECT_EQ(works, "aaDWWaDW");
}

TEST(CapturePlan, WorkersShareEveryFrameOnceInRuns) {
  const CapturePlan plan = spanPlan(0, 3);
  const uint32_t chunk = 30;
  for (int workers : {1, 2, 3, 7}) {
    // A multiset keeps duplicates, so a frame given to two workers makes the comparison fail.
    std::multiset<uint32_t> seen;
    for (int w = 0; w < workers; ++w) {
      const CapturePlan share = workerShare(plan, w, workers, chunk);
      for (uint32_t n : share.frames) {
        seen.insert(n);
        EXPECT_EQ(workerOf(n, workers, chunk), w) << "frame " << n;
      }
    }
    EXPECT_EQ(seen, std::multiset<uint32_t>(plan.frames.begin(), plan.frames.end()))
        << workers << " workers";
  }
}

TEST(CapturePlan, FramesShareTheSoundtrackExactly) {
  // At 44100 samples a second, 24 fps is the uneven rate: 1837.5 a frame, so a frame gets 1837 or
  // 1838. Rounding each frame on its own would be 120 samples out after these ten seconds.
  for (int fps : {60, 24, 25, 30, 7}) {
    uint64_t sum = 0;
    int least = 1 << 30, most = 0;
    for (uint32_t n = 0; n < static_cast<uint32_t>(10 * fps); ++n) {
      const int s = samplesInFrame(n, fps);
      sum += static_cast<uint64_t>(s);
      least = std::min(least, s);
      most = std::max(most, s);
    }
    EXPECT_EQ(sum, 10u * kCaptureSampleRate) << fps << " fps";
    EXPECT_LE(most - least, 1) << fps << " fps";
  }
  EXPECT_EQ(samplesInFrame(0, 60), 735);
  EXPECT_EQ(samplesBeforeFrame(180, 60), 132300u);
}

}  // namespace
