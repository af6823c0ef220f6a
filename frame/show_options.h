// The show's command line, for people running it on a desktop or reviewing
// one section. Without options the show runs as it always does: full
// screen (or the windowed-mode question), from the start.
//
//   vantobel [--window] [--start T] [--data DIR] [--frame-rate] [--help]
#pragma once

#include <string>

struct ShowOptions {
  bool window = false;  // the ordinary 800x600 window, no full-screen attempt
  double start = 0.0;   // show seconds to begin at, 0 to 156
  // Say when the frames start and, at the end, how many were drawn in how
  // long (the live frame-rate benchmark reads both lines).
  bool frameRate = false;
  bool help = false;
  // A source tree's root (holding data/ and shaders/): camera paths, shaders
  // and the score are read from its files and reloaded when they change.
  std::string dataDir;
};

// Fills `options`; false with a one-line reason in *error.
bool parseShowOptions(int argc, const char* const* argv, ShowOptions* options, std::string* error);

extern const char kShowUsage[];
