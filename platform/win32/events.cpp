// One window message per call, never waiting.
#include "platform/events.h"

#include <windows.h>

namespace {

// Keys without a character: their virtual-key codes.
InputKey keyOfVirtualKey(WPARAM vk) {
  switch (vk) {
    case VK_SPACE:
      return InputKey::Space;
    case VK_LEFT:
      return InputKey::Left;
    case VK_RIGHT:
      return InputKey::Right;
    case VK_PRIOR:
      return InputKey::PageUp;
    case VK_NEXT:
      return InputKey::PageDown;
    case VK_HOME:
      return InputKey::Home;
    case VK_F1:
      return InputKey::F1;
    default:
      return InputKey::None;
  }
}

// Keys with a character come as the WM_CHAR that TranslateMessage makes, so
// that '[' is the key that types it on any keyboard layout.
InputKey keyOfCharacter(WPARAM c) {
  switch (c) {
    case '.':
      return InputKey::Period;
    case '[':
      return InputKey::LeftBracket;
    case ']':
      return InputKey::RightBracket;
    case 'h':
    case 'H':
      return InputKey::H;
    default:
      return InputKey::None;
  }
}

PumpResult pressed(KeyPress* key, InputKey k, LPARAM lParam) {
  key->key = k;
  key->shift = GetKeyState(VK_SHIFT) < 0;
  key->repeat = (lParam & (1L << 30)) != 0;  // the key was already down
  return PumpResult::Key;
}

}  // namespace

PumpResult pumpOneEvent(KeyPress* key) {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return PumpResult::None;
  // The close request arrives as the quit message the window procedure posts.
  if (message.message == WM_QUIT) return PumpResult::Quit;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return PumpResult::Quit;
  if (key && message.message == WM_KEYDOWN) {
    const InputKey k = keyOfVirtualKey(message.wParam);
    if (k != InputKey::None) return pressed(key, k, message.lParam);
  }
  if (key && message.message == WM_CHAR) {
    const InputKey k = keyOfCharacter(message.wParam);
    if (k != InputKey::None) return pressed(key, k, message.lParam);
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return PumpResult::Handled;
}
