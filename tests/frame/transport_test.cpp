// The transport's rules, fed key presses: pause, seeks and their clamps,
// speed bounds, the frame step only while paused, and Page Up / Page Down
// against a script's event times.
#include "frame/transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kFps = 60;
constexpr double kEnd = 156.0;

KeyPress key(InputKey k, bool shift = false, bool repeat = false) {
  KeyPress p;
  p.key = k;
  p.shift = shift;
  p.repeat = repeat;
  return p;
}

Transport transportWith(const std::vector<double>& events) {
  return Transport(events.data(), events.size(), kEnd, kFps);
}

TEST(Transport, SpacePausesAndResumes) {
  Transport t = transportWith({});
  EXPECT_FALSE(t.paused());
  EXPECT_EQ(t.press(key(InputKey::Space), 3.0).action, TransportAction::Pause);
  EXPECT_TRUE(t.paused());
  // A held space bar does not flip it back and forth.
  EXPECT_EQ(t.press(key(InputKey::Space, false, true), 3.0).action, TransportAction::None);
  EXPECT_TRUE(t.paused());
  EXPECT_EQ(t.press(key(InputKey::Space), 3.0).action, TransportAction::Resume);
  EXPECT_FALSE(t.paused());
}

struct SeekCase {
  InputKey key;
  bool shift;
  double now;
  double target;
};

TEST(Transport, SeeksLandOnFramesAndClampAtBothEnds) {
  const SeekCase cases[] = {
      {InputKey::Right, false, 10.0, 15.0},
      {InputKey::Left, false, 10.0, 5.0},
      {InputKey::Right, true, 10.0, 11.0},
      {InputKey::Left, true, 10.0, 9.0},
      {InputKey::Left, false, 3.0, 0.0},  // clamped at the start
      {InputKey::Left, false, 0.0, 0.0},
      {InputKey::Right, false, 153.0, kEnd},  // clamped at the end
      {InputKey::Right, false, kEnd, kEnd},
      {InputKey::Right, false, 10.004, 15.0},  // live times land on the frame grid
      {InputKey::Right, false, 10.01, 15.0 + 1.0 / kFps},
      {InputKey::Home, false, 120.0, 0.0},
  };
  for (const SeekCase& c : cases) {
    Transport t = transportWith({});
    const TransportCommand cmd = t.press(key(c.key, c.shift), c.now);
    EXPECT_EQ(cmd.action, TransportAction::Seek) << c.now;
    EXPECT_DOUBLE_EQ(cmd.target, c.target) << "from " << c.now;
  }
}

TEST(Transport, HeldArrowsRepeatTheirSeek) {
  Transport t = transportWith({});
  EXPECT_EQ(t.press(key(InputKey::Right, false, true), 1.0).action, TransportAction::Seek);
}

TEST(Transport, PageKeysStopAtTheFirstFrameEachEventFiresIn) {
  // 45.0 fires in frame 2700; 87.42 (after frame 5245.2) in frame 5246; the
  // negative time and the one past the end are never stops.
  Transport t = transportWith({87.42, 45.0, -1.0, 45.0, 20.0, 200.0});
  struct PageCase {
    InputKey key;
    double now;
    double target;
  };
  const PageCase cases[] = {
      {InputKey::PageDown, 0.0, 20.0},
      {InputKey::PageDown, 20.0, 45.0},  // not the event it stands on
      {InputKey::PageDown, 45.0, 5246.0 / kFps},
      {InputKey::PageDown, 5246.0 / kFps, kEnd},  // past the last: the end
      {InputKey::PageUp, 5246.0 / kFps, 45.0},
      {InputKey::PageUp, 44.99, 20.0},
      {InputKey::PageUp, 20.0, 0.0},  // before the first: the start
      {InputKey::PageUp, 0.0, 0.0},
  };
  for (const PageCase& c : cases) {
    const TransportCommand cmd = t.press(key(c.key), c.now);
    EXPECT_EQ(cmd.action, TransportAction::Seek);
    EXPECT_DOUBLE_EQ(cmd.target, c.target) << "from " << c.now;
  }
  // Pressed again from where it landed, Page Down always moves on.
  double now = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double next = t.press(key(InputKey::PageDown), now).target;
    EXPECT_GT(next, now);
    now = next;
  }
}

TEST(Transport, StepOnlyWhilePausedAndNotPastTheEnd) {
  Transport t = transportWith({});
  EXPECT_EQ(t.press(key(InputKey::Period), 5.0).action, TransportAction::None);
  t.press(key(InputKey::Space), 5.0);
  EXPECT_EQ(t.press(key(InputKey::Period), 5.0).action, TransportAction::Step);
  EXPECT_EQ(t.press(key(InputKey::Period, false, true), 5.0).action, TransportAction::Step);
  EXPECT_EQ(t.press(key(InputKey::Period), kEnd).action, TransportAction::None);
}

TEST(Transport, SpeedHalvesAndDoublesWithinItsBounds) {
  Transport t = transportWith({});
  std::vector<double> slower;
  for (int i = 0; i < 5; ++i) {
    const TransportCommand c = t.press(key(InputKey::LeftBracket), 1.0);
    if (c.action == TransportAction::Speed) slower.push_back(c.speed);
  }
  EXPECT_EQ(slower, (std::vector<double>{0.5, 0.25, 0.125}));
  EXPECT_EQ(t.speed(), Transport::kSlowest);
  std::vector<double> faster;
  for (int i = 0; i < 8; ++i) {
    const TransportCommand c = t.press(key(InputKey::RightBracket), 1.0);
    if (c.action == TransportAction::Speed) faster.push_back(c.speed);
  }
  EXPECT_EQ(faster, (std::vector<double>{0.25, 0.5, 1, 2, 4, 8}));
  EXPECT_EQ(t.speed(), Transport::kFastest);
  // Holding the key does not run through the speeds.
  EXPECT_EQ(t.press(key(InputKey::LeftBracket, false, true), 1.0).action, TransportAction::None);
}

TEST(Transport, BothDisplayKeysToggleIt) {
  Transport t = transportWith({});
  EXPECT_EQ(t.press(key(InputKey::F1), 1.0).action, TransportAction::ToggleDisplay);
  EXPECT_EQ(t.press(key(InputKey::H), 1.0).action, TransportAction::ToggleDisplay);
  EXPECT_EQ(t.press(key(InputKey::None), 1.0).action, TransportAction::None);
}

}  // namespace
