// A plain progress bar on a black window, for the waits before the show has
// a picture to show (the run-through to a late start).
#pragma once

// Clears the window's framebuffer and draws a bar `done` (0 to 1) full in
// its middle. Leaves every GL state as it found it, so the frames that
// follow draw as if it had never been there.
void drawProgressBar(float done, float windowWidth, float windowHeight);
