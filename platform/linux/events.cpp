// One event per call from SDL's queue, never waiting.
#include "platform/events.h"

#include <SDL.h>

namespace {

// SDL's key codes follow the keyboard layout: '[' is the key that types it.
InputKey keyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_SPACE:
      return InputKey::Space;
    case SDLK_LEFT:
      return InputKey::Left;
    case SDLK_RIGHT:
      return InputKey::Right;
    case SDLK_PAGEUP:
      return InputKey::PageUp;
    case SDLK_PAGEDOWN:
      return InputKey::PageDown;
    case SDLK_HOME:
      return InputKey::Home;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return InputKey::Period;
    case SDLK_LEFTBRACKET:
      return InputKey::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return InputKey::RightBracket;
    case SDLK_F1:
      return InputKey::F1;
    case SDLK_h:
      return InputKey::H;
    default:
      return InputKey::None;
  }
}

}  // namespace

PumpResult pumpOneEvent(KeyPress* key) {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return PumpResult::None;
  switch (event.type) {
    case SDL_QUIT:  // window close request, SIGINT or SIGTERM
      return PumpResult::Quit;
    case SDL_KEYDOWN: {
      if (event.key.keysym.sym == SDLK_ESCAPE) return PumpResult::Quit;
      const InputKey k = keyOf(event.key.keysym.sym);
      if (!key || k == InputKey::None) return PumpResult::Handled;
      key->key = k;
      key->shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      key->repeat = event.key.repeat != 0;
      return PumpResult::Key;
    }
    default:
      return PumpResult::Handled;
  }
}
