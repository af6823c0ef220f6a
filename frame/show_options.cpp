// Parsing of the show's few options.
#include "frame/show_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "frame/show_clock.h"

// Holds the usage text and turns the command line into ShowOptions, reading arguments from left to
// right. The first bad one ends the parse with a reason in *error, and what earlier arguments set
// stays in the options. A help request is only noted, so later arguments are still checked.
const char kShowUsage[] =
    "usage: vantobel [--window] [--start T] [--data DIR] [--frame-rate]\n"
    "  --window   run in an ordinary 800x600 window instead of full screen\n"
    "  --start T  begin at show time T seconds (0 to 156); the show before it is\n"
    "             run through without drawing, so the moment looks as it does\n"
    "             when the show is watched from the start; a bar shows how far\n"
    "             the run-through has come\n"
    "  --data DIR read the camera paths, shaders and score from the source tree\n"
    "             DIR (the folder holding data/ and shaders/) instead of the\n"
    "             built-in copies; a file changed on disk is loaded again and the\n"
    "             show run to the moment it was at; a file that does not load\n"
    "             keeps its last good version and its error (file:line) is shown\n"
    "  --frame-rate  print the frames drawn per second when the show ends\n"
    "  Escape or closing the window ends the show, also during a run-through.\n";

bool parseShowOptions(int argc, const char* const* argv, ShowOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--window") {
      o->window = true;
    } else if (a == "--frame-rate") {
      o->frameRate = true;
    } else if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--data") {
      // The next argument is taken whatever it looks like: "--data --window" names a folder
      // "--window". An empty name is refused.
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        *error = "--data needs a source tree's folder (the one holding data/ and shaders/)";
        return false;
      }
      o->dataDir = argv[++i];
    } else if (a == "--start") {
      if (i + 1 >= argc) {
        *error = "--start needs a time in seconds";
        return false;
      }
      const char* text = argv[++i];
      char* end = nullptr;
      // strtod sets errno on a range error but never clears it, so an older value would make a
      // good number fail.
      errno = 0;
      const double t = std::strtod(text, &end);
      // The whole argument must be one number: "12s" stops at the s and is refused, as are "",
      // "nan" and "-1", while 0 and 156 pass.
      if (end == text || *end != 0 || errno != 0 || !std::isfinite(t) || t < 0.0 ||
          t > kShowLength) {
        *error =
            std::string("--start wants a show time from 0 to 156 seconds, not \"") + text + "\"";
        return false;
      }
      o->start = t;
    } else {
      *error = "unknown option " + a;
      return false;
    }
  }
  return true;
}
