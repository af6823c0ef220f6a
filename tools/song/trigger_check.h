// What the picture reads from the music, checked against a run of channel
// levels as vantobel-song --levels writes them (one row per video frame).
//
// Each window is one of the picture's music cues (scenes/music_cues.h): a
// moment of the show and the level it listens to:
// letters that burn open with a channel, floor splashes on hits, torus
// pulses with their 0.75 s dead time, and block heights that follow a
// level. A window fires when the music does what the effect needs there.
#pragma once

#include <string>
#include <vector>

#include "scenes/music_cues.h"

namespace triggers {

struct LevelRow {
  double time;     // show seconds
  float left[17];  // channels 0-15, then the master
  float right[17];
};

// Parses the CSV of vantobel-song --levels; false with a message when a
// line does not have its 36 fields.
bool readLevels(const std::string& csv, std::vector<LevelRow>* rows, std::string* error);

using cues::Kind;
using cues::Side;
using cues::Source;
using Window = cues::Cue;

// The windows of the show's picture: the music cues the scenes read.
const std::vector<Window>& showWindows();

struct Result {
  bool fires;
  int hits;                   // rises above the threshold (pulses: accepted ones)
  std::vector<double> times;  // when they happened
  double activeShare;   // share of the window's frames above the threshold (followers: playing)
  double openShare;     // letters: share of frames fully open
  double longestAbove;  // seconds of the longest run above the threshold
  double peak;          // the loudest level (plus offset) in the window
  double peakSeen;      // letters: the loudest level as their smoothing follower passes it on
  double longestShut;   // letters: seconds of the longest run without a dip below the threshold
  int offAccent;        // pulses: how many start away from an accented note
  std::string why;      // what is missing when it does not fire
};

// accents: show seconds of the window channel's accented notes (those at
// the window's accentVelocity or louder), for windows that ask for them.
Result checkWindow(const Window& window, const std::vector<LevelRow>& rows,
                   const std::vector<double>& accents = {});

}  // namespace triggers
