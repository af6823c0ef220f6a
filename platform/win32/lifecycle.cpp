// Platform teardown: the window code restores the display mode itself, so
// only the timer's granularity is handed back.
#include "platform/lifecycle.h"

#include <windows.h>

void shutdownPlatform() {
  timeEndPeriod(1);
}
