// Message boxes through SDL, mirrored to standard error.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool boxesShown = true;
}

void setMessageBoxesShown(bool shown) {
  boxesShown = shown;
}

// Tool runs switch boxes off; under a test harness nobody is there to close
// one either. The text on standard error is then all there is.
static bool boxesSkipped() {
  const char* skip = std::getenv("VANTOBEL_NO_MESSAGE_BOXES");
  return !boxesShown || (skip && *skip);
}

void showErrorBox(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (boxesSkipped()) return;
  // Without a display this fails at once; the line above is then all there is.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

static int injectedAnswer() {
  const char* answer = std::getenv("VANTOBEL_ASSUME_ANSWER");
  if (!answer) return -1;
  return std::strcmp(answer, "yes") == 0 ? 1 : 0;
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
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.title = caption;
  box.message = text;
  box.numbuttons = 2;
  box.buttons = buttons;
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
  return pressed == 1;
}
