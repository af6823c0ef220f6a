// The one window of the program with its GL context.
//
// createGlWindow switches the display to a real w x h mode when asked for full
// screen. A mode change that does not give exactly w x h counts as refused and
// the user is asked whether to run windowed instead.
#pragma once

// A window that is not `shown` stays hidden: for renders that only read
// off-screen targets.
bool createGlWindow(const char* caption, int width, int height, bool fullscreen, bool shown = true);
// Why the last createGlWindow failed ("" after a success), SDL's own words
// included.
const char* glWindowError();
// Releases whatever createGlWindow made; safe to call at any point, twice too.
void killGlWindow();
void swapGlWindow();
// The desktop's size in pixels (its current display mode, of the first
// display); false with glWindowError() set when it cannot be had.
bool desktopSize(int* width, int* height);
// Drawable size of the window in pixels (0 x 0 when there is none).
void glWindowSize(int* width, int* height);
bool glWindowIsFullscreen();
