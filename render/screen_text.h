// Lines of text over the window's picture (the live show's time display):
// the system face's outline glyphs, flattened, on a dark band so they stay
// legible over any frame. Leaves the GL state as it found it.
#pragma once

struct ScreenLine {
  const char* text = "";
  bool warning = false;  // drawn in the warning colour (errors to read)
};

// The lines from the window's top left corner down, one under the other.
void drawScreenLines(const ScreenLine* lines, int count, float windowWidth, float windowHeight);
