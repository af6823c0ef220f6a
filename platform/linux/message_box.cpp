// Message boxes through SDL.
#include <SDL.h>

#include "platform/common/system_boxes.h"

bool showSystemErrorBox(const char* caption, const char* text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}

// Escape answers No (0) and Return answers Yes (1). A box closed without a button gives -1, which
// also counts as No.
bool askSystemYesNo(const char* caption, const char* text, bool* shown) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  // Zeroed so that the box has no parent window and uses the system's colours.
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.title = caption;
  box.message = text;
  box.numbuttons = 2;
  box.buttons = buttons;
  int pressed = 0;
  *shown = SDL_ShowMessageBox(&box, &pressed) == 0;
  return *shown && pressed == 1;
}
