// The frame loop's clock and quit rules, driven through a scripted host: no
// window, timer or GL is involved.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frame/frame_loop.h"
#include "frame/show_clock.h"

namespace {

// Each pump takes the next scripted event (None once the script is done) and
// each timer read the next scripted time (past the show's end once done, so a
// broken loop still stops).
class ScriptedHost : public FrameHost {
 public:
  std::deque<PumpResult> events;
  std::deque<uint32_t> times;
  std::vector<std::string>* log = nullptr;
  int timerReads = 0;
  int swaps = 0;

  PumpResult pumpOneEvent() override {
    if (events.empty()) return PumpResult::None;
    PumpResult e = events.front();
    events.pop_front();
    return e;
  }
  uint32_t milliseconds() override {
    ++timerReads;
    if (log) log->push_back("clock");
    if (times.empty()) return 0xFFFFFFFFu;
    uint32_t ms = times.front();
    times.pop_front();
    return ms;
  }
  void swapBuffers() override {
    ++swaps;
    if (log) log->push_back("swap");
  }
};

struct Frame {
  double t, dt;
};

class RecordingRenderer : public FrameRenderer {
 public:
  std::vector<Frame> frames;
  std::vector<std::string>* log = nullptr;

  void beginFrame() override {
    if (log) log->push_back("begin");
  }
  void drawFrame(double t, double dt) override {
    frames.push_back({t, dt});
    if (log) log->push_back("draw");
  }
  void endFrame() override {
    if (log) log->push_back("end");
  }
};

std::vector<std::string>* eventLog = nullptr;
std::vector<Frame> eventFrames;

void recordEvents(double t, double dt) {
  eventFrames.push_back({t, dt});
  if (eventLog) eventLog->push_back("events");
}

constexpr uint32_t kStartMs = 5000;

class FrameLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    eventFrames.clear();
    eventLog = nullptr;
    startShowClock(clock, kStartMs);
  }
  FrameLoopResult run() { return runFrameLoop(host, renderer, clock, recordEvents); }
  // Frames at these milliseconds after the start, then a quit request.
  void frameTimes(std::initializer_list<uint32_t> offsets) {
    for (uint32_t ms : offsets) host.times.push_back(kStartMs + ms);
    for (size_t i = 0; i < offsets.size(); ++i) host.events.push_back(PumpResult::None);
    host.events.push_back(PumpResult::Quit);
  }

  ScriptedHost host;
  RecordingRenderer renderer;
  ShowClock clock;
};

struct ClockCase {
  const char* what;
  std::vector<uint32_t> offsets;  // timer readings after the start, ms
  std::vector<double> t;
  std::vector<double> dt;
};

// Under a millisecond (here: none) or backwards counts as no time passing,
// and the swallowed step is not lost: the next frame's dt covers it.
TEST_F(FrameLoopTest, ClockCases) {
  const ClockCase cases[] = {
      {"steady", {100, 120, 140}, {0.1, 0.12, 0.14}, {0.1, 0.02, 0.02}},
      {"same reading twice", {100, 100, 105}, {0.1, 0.1, 0.105}, {0.1, 0, 0.005}},
      {"timer going back", {200, 150, 210}, {0.2, 0.2, 0.21}, {0.2, 0, 0.01}},
      {"first frame at the start", {0, 0, 4}, {0, 0, 0.004}, {0, 0, 0.004}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    host = ScriptedHost();
    renderer = RecordingRenderer();
    for (uint32_t ms : c.offsets) {
      host.times.push_back(kStartMs + ms);
      host.events.push_back(PumpResult::None);
    }
    host.events.push_back(PumpResult::Quit);
    run();
    ASSERT_EQ(renderer.frames.size(), c.t.size());
    for (size_t i = 0; i < c.t.size(); ++i) {
      EXPECT_NEAR(renderer.frames[i].t, c.t[i], 1e-9) << "frame " << i;
      EXPECT_NEAR(renderer.frames[i].dt, c.dt[i], 1e-9) << "frame " << i;
    }
    // An unchanged t is bit-for-bit the previous one, not a near copy.
    for (size_t i = 1; i < c.t.size(); ++i) {
      if (c.dt[i] == 0) {
        EXPECT_EQ(renderer.frames[i].t, renderer.frames[i - 1].t);
        EXPECT_EQ(renderer.frames[i].dt, 0.0);
      }
    }
  }
}

TEST_F(FrameLoopTest, FrameEventsSeeTheSameClockBeforeDrawing) {
  std::vector<std::string> log;
  host.log = &log;
  renderer.log = &log;
  eventLog = &log;
  frameTimes({10, 30});
  run();
  const std::vector<std::string> once = {"begin", "clock", "events", "draw", "end", "swap"};
  std::vector<std::string> want = once;
  want.insert(want.end(), once.begin(), once.end());
  EXPECT_EQ(log, want);
  ASSERT_EQ(eventFrames.size(), 2u);
  EXPECT_EQ(eventFrames[1].t, renderer.frames[1].t);
  EXPECT_EQ(eventFrames[1].dt, renderer.frames[1].dt);
}

TEST_F(FrameLoopTest, FramePastTheShowLengthIsDrawnThenTheLoopEnds) {
  // 156 s itself is not past the end; the frame after it is the last one.
  for (uint32_t ms : {155000u, 156000u, 156001u, 157000u}) host.times.push_back(kStartMs + ms);
  FrameLoopResult result = run();
  EXPECT_TRUE(result.showEnded);
  EXPECT_EQ(result.framesDrawn, 3u);
  EXPECT_EQ(host.swaps, 3);
  ASSERT_EQ(renderer.frames.size(), 3u);
  EXPECT_GT(renderer.frames.back().t, kShowLength);
  EXPECT_EQ(eventFrames.size(), 3u);  // the timeline still runs in the last frame
}

TEST_F(FrameLoopTest, QuitEndsTheLoopWithoutAnotherFrame) {
  host.events = {PumpResult::None, PumpResult::Quit, PumpResult::None};
  host.times = {kStartMs + 10, kStartMs + 20};
  FrameLoopResult result = run();
  EXPECT_FALSE(result.showEnded);
  EXPECT_EQ(result.framesDrawn, 1u);
  EXPECT_EQ(host.timerReads, 1);
  EXPECT_EQ(host.swaps, 1);
}

TEST_F(FrameLoopTest, QuitBeforeTheFirstFrameDrawsNothing) {
  host.events = {PumpResult::Quit};
  FrameLoopResult result = run();
  EXPECT_EQ(result.framesDrawn, 0u);
  EXPECT_EQ(host.timerReads, 0);
  EXPECT_TRUE(eventFrames.empty());
}

TEST_F(FrameLoopTest, HandledEventDrawsNoFrameInThatIteration) {
  host.events = {PumpResult::Handled, PumpResult::Handled, PumpResult::None,
                 PumpResult::Handled, PumpResult::None,    PumpResult::Quit};
  host.times = {kStartMs + 10, kStartMs + 50};
  FrameLoopResult result = run();
  EXPECT_EQ(result.framesDrawn, 2u);
  EXPECT_EQ(host.timerReads, 2);
  ASSERT_EQ(renderer.frames.size(), 2u);
  // The clock is read only when drawing, so the handled events do not split dt.
  EXPECT_NEAR(renderer.frames[1].dt, 0.04, 1e-9);
}

}  // namespace
