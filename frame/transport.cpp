// The transport's rules.
#include "frame/transport.h"

#include <algorithm>
#include <cmath>

namespace {

// Script times are decimal: 45 * 60 may come out a hair over 2700, which
// still fires in frame 2700.
constexpr double kFrameSlack = 1e-6;

}  // namespace

// Works the event times and the show's end into frame numbers once, so that the seeks can compare
// integers. The end rounds down and events round up: at 60 fps an end of 10.01 s gives last frame
// 600, while an event at 10.01 s first fires in frame 601 and is dropped.
Transport::Transport(const double* eventTimes, size_t count, double end, int fps)
    : fps_(fps), lastFrame_(static_cast<uint32_t>(std::floor(end * fps + kFrameSlack))) {
  for (size_t i = 0; i < count; ++i) {
    const double t = eventTimes[i];
    if (!(t >= 0.0)) continue;  // before the show (or not a time): never reached by a seek
    const auto frame = static_cast<uint32_t>(std::ceil(t * fps - kFrameSlack));
    if (frame <= lastFrame_) eventFrames_.push_back(frame);
  }
  std::sort(eventFrames_.begin(), eventFrames_.end());
  // unique only removes equal neighbours, so it has to follow the sort, which the binary searches
  // below rely on too.
  eventFrames_.erase(std::unique(eventFrames_.begin(), eventFrames_.end()), eventFrames_.end());
}

uint32_t Transport::frameOf(double seconds) const {
  // The negated test also sends NaN to frame 0.
  if (!(seconds > 0.0)) return 0;
  const long long f = std::llround(seconds * fps_);
  return f > lastFrame_ ? lastFrame_ : static_cast<uint32_t>(f);
}

double Transport::timeOf(uint32_t frame) const {
  return static_cast<double>(frame) / fps_;
}

TransportCommand Transport::seekToFrame(int64_t frame) const {
  TransportCommand c;
  c.action = TransportAction::Seek;
  // Clamped while still signed, since a negative frame would wrap to a huge one in the cast: at 60
  // fps, 5 s back from 2 s is frame -180 and lands on 0.
  const int64_t clamped = std::min<int64_t>(std::max<int64_t>(frame, 0), lastFrame_);
  c.target = timeOf(static_cast<uint32_t>(clamped));
  return c;
}

TransportCommand Transport::seekBy(double seconds, double now) const {
  return seekToFrame(std::llround((now + seconds) * fps_));
}

TransportCommand Transport::previousEvent(double now) const {
  const uint32_t here = frameOf(now);
  // The entry before the first event at or after `here` is strictly earlier. With events in frames
  // 120 and 300, frame 300 goes to 120, but 301 goes to 300.
  auto it = std::lower_bound(eventFrames_.begin(), eventFrames_.end(), here);
  return seekToFrame(it == eventFrames_.begin() ? 0 : *(it - 1));
}

TransportCommand Transport::nextEvent(double now) const {
  const uint32_t here = frameOf(now);
  // Strictly later, so a press while standing on an event moves on.
  auto it = std::upper_bound(eventFrames_.begin(), eventFrames_.end(), here);
  return seekToFrame(it == eventFrames_.end() ? lastFrame_ : *it);
}

TransportCommand Transport::changeSpeed(double factor) {
  const double speed = speed_ * factor;
  // Past a limit the speed stays as it was and the command is None.
  if (speed < kSlowest || speed > kFastest) return {};
  speed_ = speed;
  TransportCommand c;
  c.action = TransportAction::Speed;
  c.speed = speed_;
  return c;
}

TransportCommand Transport::press(const KeyPress& key, double now) {
  const bool repeats =
      key.key == InputKey::Left || key.key == InputKey::Right || key.key == InputKey::Period;
  // A held Space would otherwise flip the pause with each repeat.
  if (key.repeat && !repeats) return {};
  const double step = key.shift ? kFineSeekSeconds : kSeekSeconds;
  TransportCommand c;
  switch (key.key) {
    case InputKey::Space:
      paused_ = !paused_;
      c.action = paused_ ? TransportAction::Pause : TransportAction::Resume;
      return c;
    case InputKey::Left:
      return seekBy(-step, now);
    case InputKey::Right:
      return seekBy(step, now);
    case InputKey::PageUp:
      return previousEvent(now);
    case InputKey::PageDown:
      return nextEvent(now);
    case InputKey::Home:
      return seekToFrame(0);
    case InputKey::Period:
      if (paused_ && frameOf(now) < lastFrame_) c.action = TransportAction::Step;
      return c;
    case InputKey::LeftBracket:
      return changeSpeed(0.5);
    case InputKey::RightBracket:
      return changeSpeed(2.0);
    case InputKey::F1:
    case InputKey::H:
      c.action = TransportAction::ToggleDisplay;
      return c;
    case InputKey::None:
      break;
  }
  return c;
}
