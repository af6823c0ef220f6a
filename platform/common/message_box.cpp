// Message boxes, mirrored to standard error, with the switches that keep a
// headless or scripted run from ever waiting for a click.
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/system_boxes.h"

namespace {

bool boxesShown = true;

// Tool runs switch boxes off; under a test harness nobody is there to close
// one either. The text on standard error is then all there is.
bool boxesSkipped() {
  const char* skip = std::getenv("VANTOBEL_NO_MESSAGE_BOXES");
  return !boxesShown || (skip && *skip);
}

int injectedAnswer() {
  const char* answer = std::getenv("VANTOBEL_ASSUME_ANSWER");
  if (!answer) return -1;
  return std::strcmp(answer, "yes") == 0 ? 1 : 0;
}

}  // namespace

void setMessageBoxesShown(bool shown) {
  boxesShown = shown;
}

void showErrorBox(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  if (boxesSkipped()) return;
  // Without a display this fails at once; the line above is then all there is.
  showSystemErrorBox(caption, text);
}

bool askYesNo(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  int injected = injectedAnswer();
  if (injected >= 0) {
    std::fprintf(stderr, "%s: answered %s (VANTOBEL_ASSUME_ANSWER)\n", caption,
                 injected ? "yes" : "no");
    return injected == 1;
  }
  if (boxesSkipped()) {
    std::fprintf(stderr, "%s: answered no (no message boxes)\n", caption);
    return false;
  }
  std::fflush(stderr);
  bool shown = false;
  const bool yes = askSystemYesNo(caption, text, &shown);
  if (shown) std::fprintf(stderr, "%s: answered %s\n", caption, yes ? "yes" : "no");
  return yes;
}
