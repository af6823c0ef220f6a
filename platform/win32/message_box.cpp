// Message boxes through the system's own, with no owner window.
#include <windows.h>

#include "platform/common/system_boxes.h"

bool showSystemErrorBox(const char* caption, const char* text) {
  return MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONHAND) != 0;
}

bool askSystemYesNo(const char* caption, const char* text, bool* shown) {
  const int answer = MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONEXCLAMATION);
  *shown = answer != 0;
  return answer == IDYES;
}
