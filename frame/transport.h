// The live show's transport: what each key asks of the show (pause, seek,
// frame step, speed, the time display), decided from the key and the show
// time alone. The live show (live_show.h) carries the commands out; this
// keeps the rules, so they are tested without a window.
//
// Seeks land on the frame grid the capture uses (frame n at n / fps), so a
// seek's target is a frame's time. The script's events are counted by the
// first frame that sees them fire (the timeline fires an event in the first
// frame whose time has reached its start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/events.h"

enum class TransportAction : uint8_t {
  None,
  Pause,          // hold picture and song
  Resume,         // go on from the held moment
  Seek,           // land on the frame at `target`
  Step,           // while paused: the next frame, drawn and held
  Speed,          // the show clock runs at `speed` from now on
  ToggleDisplay,  // the time display on or off
};

struct TransportCommand {
  TransportAction action = TransportAction::None;
  double target = 0;  // Seek: show seconds, a frame's time within [0, the end]
  double speed = 1;   // Speed: the new rate
};

class Transport {
 public:
  static constexpr double kSeekSeconds = 5.0;      // Left / Right
  static constexpr double kFineSeekSeconds = 1.0;  // with Shift
  static constexpr double kSlowest = 1.0 / 8.0;    // '[' halves down to this
  static constexpr double kFastest = 8.0;          // ']' doubles up to this

  // `eventTimes` in any order; `end` the show's length in seconds; `fps` the
  // frame grid seeks land on.
  Transport(const double* eventTimes, size_t count, double end, int fps);

  // The command for one key press at show time `now`; updates the pause and
  // speed it keeps. Held keys repeat only the seeks and the frame step.
  TransportCommand press(const KeyPress& key, double now);

  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  // The frame a show time falls on (the nearest).
  uint32_t frameOf(double seconds) const;
  double timeOf(uint32_t frame) const;
  uint32_t lastFrame() const { return lastFrame_; }

 private:
  TransportCommand seekToFrame(int64_t frame) const;
  TransportCommand seekBy(double seconds, double now) const;
  TransportCommand previousEvent(double now) const;
  TransportCommand nextEvent(double now) const;
  TransportCommand changeSpeed(double factor);

  int fps_;
  uint32_t lastFrame_;                 // the frame at the show's end
  std::vector<uint32_t> eventFrames_;  // ascending, no repeats
  bool paused_ = false;
  double speed_ = 1.0;
};
