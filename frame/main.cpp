// The show executable. Without options: full screen (or the windowed-mode
// question), from the start; Escape or a close request quits.
#include <cstdio>
#include <string>

#include "frame/show_entry.h"
#include "frame/show_options.h"

int main(int argc, char** argv) {
  ShowOptions options;
  std::string error;
  if (!parseShowOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vantobel: %s\n%s", error.c_str(), kShowUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kShowUsage, stdout);
    return 0;
  }
  return runShow(platformFrameHost(), options);
}
