// The window's event pump.
#pragma once

enum class PumpResult {
  None,     // nothing pending: draw a frame
  Quit,     // Escape pressed, window closed, or the process asked to end
  Handled,  // some other event was taken and dealt with
};

// Takes at most one pending event, never waits.
PumpResult pumpOneEvent();
