// One window message per call, never waiting.
#include "platform/events.h"

#include <windows.h>

PumpResult pumpOneEvent() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return PumpResult::None;
  // The close request arrives as the quit message the window procedure posts.
  if (message.message == WM_QUIT) return PumpResult::Quit;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return PumpResult::Quit;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return PumpResult::Handled;
}
