// show_restart: the cost of a seek back in the live show before its run:
// the show record made anew (camera paths, the scenes' inits, the script)
// on the show started as the capture starts it. While it is made the
// program reads no events, so this is the part of a seek back that is not
// ended within the watch's 0.2 s. Prints each rebuild's milliseconds and
// the resident memory after it. Run it under Xvfb:
//   DISPLAY=:52 build/bin/show_restart [COUNT]
// The last line is `record rebuild: N ms` (the median).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frame/show_entry.h"
#include "frame/show_restart.h"

namespace {

double monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string residentMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return line.substr(6);
  return " ?";
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 5;
  if (count < 1) {
    std::fprintf(stderr, "usage: show_restart [COUNT]   (COUNT >= 1)\n");
    return 2;
  }
  if (startShow(shippedShow(), ShowMode::Offline) != 0) {
    endShow();
    return 1;
  }
  std::printf("after start-up: resident%s\n", residentMemory().c_str());
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    const double start = monotonic();
    std::unique_ptr<Show> show = restartShow();
    ms.push_back((monotonic() - start) * 1e3);
    if (!show) return 1;
    std::printf("rebuild %d: %.0f ms, resident%s\n", i + 1, ms.back(), residentMemory().c_str());
  }
  endShow();
  std::sort(ms.begin(), ms.end());
  std::printf("record rebuild: %.0f ms\n", ms[ms.size() / 2]);
  return 0;
}
