// What the picture reads from the music, checked against a run of channel
// levels as vantobel-song --levels writes them (one row per video frame).
//
// Each window names a moment of the show and the level it listens to:
// letters that burn open with a channel, floor splashes on hits, torus
// pulses with their 0.75 s dead time, and block heights that follow a
// level. A window fires when the music does what the effect needs there.
#pragma once

#include <string>
#include <vector>

namespace triggers {

struct LevelRow {
  double time;     // show seconds
  float left[17];  // channels 0-15, then the master
  float right[17];
};

// Parses the CSV of vantobel-song --levels; false with a message when a
// line does not have its 36 fields.
bool readLevels(const std::string& csv, std::vector<LevelRow>* rows, std::string* error);

enum class Kind {
  Letters,   // left + right of a channel: above `threshold` moves, `full` opens fully
  Hits,      // a side of one or two channels above `threshold`, falling back between
  Pulses,    // left + right (+ offset) above `threshold` starts a pulse, at most every 0.75 s
  Follower,  // left + right of a channel drives a height: the channel must be playing
};

enum class Side { Left, Right, Both };

struct Source {
  int channel;
  Side side;
};

struct Window {
  const char* what;
  Kind kind;
  Source sources[2];
  int sourceCount;
  double from, to;   // show seconds
  double threshold;  // on the summed or one-sided level
  double full;       // letters: the level that opens them fully
  double offset;     // added to the level before the threshold (pulses, followers)
  int minimumHits;   // hits or pulses the window needs
};

// The windows of the show's picture.
const std::vector<Window>& showWindows();

struct Result {
  bool fires;
  int hits;                   // rises above the threshold (pulses: accepted ones)
  std::vector<double> times;  // when they happened
  double activeShare;   // share of the window's frames above the threshold (followers: playing)
  double openShare;     // letters: share of frames fully open
  double longestAbove;  // seconds of the longest run above the threshold
  std::string why;      // what is missing when it does not fire
};

Result checkWindow(const Window& window, const std::vector<LevelRow>& rows);

}  // namespace triggers
