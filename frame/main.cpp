// The show executable: no command line, no files; Escape or a close request quits.
#include "frame/show_entry.h"

int main() {
  return runShow(platformFrameHost());
}
