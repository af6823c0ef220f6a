// The window's event pump.
#pragma once

#include <cstdint>

enum class PumpResult {
  None,     // nothing pending: draw a frame
  Quit,     // Escape pressed, window closed, or the process asked to end
  Handled,  // some other event was taken and dealt with
  Key,      // one of the keys below was pressed (only when the caller asks for keys)
};

// The keys the live show reacts to besides Escape.
enum class InputKey : uint8_t {
  None,
  Space,
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  Period,        // '.'
  LeftBracket,   // '['
  RightBracket,  // ']'
  F1,
  H,
};

struct KeyPress {
  InputKey key = InputKey::None;
  bool shift = false;
  bool repeat = false;  // sent again by the key being held down
};

// Takes at most one pending event, never waits. With `key` given, a press
// of one of the keys above returns PumpResult::Key and fills *key; without
// it such a press is Handled like any other event.
PumpResult pumpOneEvent(KeyPress* key = nullptr);
