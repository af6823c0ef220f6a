// The live show's time display, toggled by F1 or H: show time, the song's
// bar and beat, frames per second, the frame's CPU and GL milliseconds, the
// camera path in use and the scenes switched on. Drawn into the window over
// the picture right before the swap, never into a capture (the capture
// draws its frames through its own loop, which has no display).
//
// Message lines (errors with file and line, say) are shown under it
// whenever there are any, display toggled on or not, until replaced.
#pragma once

#include <string>
#include <vector>

#include "frame/song_beats.h"

struct Show;

// What the live loop measures and decides, for the display.
struct TimeDisplayFigures {
  double showTime = 0;
  double framesPerSecond = 0;
  double cpuMilliseconds = -1;  // negative: not measured yet
  double glMilliseconds = -1;   // negative: no result (yet)
  bool glTimerAvailable = false;
  bool paused = false;
  double speed = 1;
};

class TimeDisplay {
 public:
  static constexpr int kMaxMessages = 12;
  static constexpr int kLineBytes = 160;

  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  // Replaces the message lines (an empty list clears them); at most
  // kMaxMessages are shown, the last one saying how many more there are.
  void setMessages(const std::vector<std::string>& lines);
  const std::vector<std::string>& messages() const { return messages_; }
  // Whether a draw would draw anything.
  bool visible() const { return shown_ || !messages_.empty(); }

  void setSong(const SongBeats& beats) { beats_ = beats; }
  // Draws the lines over the window of `show`'s size; nothing when not visible.
  void draw(const Show& show, const TimeDisplayFigures& figures);

  // The status lines for `show` (tests read them): time and song position,
  // frame rate and times, camera, scenes.
  static constexpr int kStatusLines = 4;
  void statusLines(const Show& show, const TimeDisplayFigures& figures,
                   char (*lines)[kLineBytes]) const;

 private:
  bool shown_ = false;
  std::vector<std::string> messages_;
  SongBeats beats_;
};
