// Beginning the live show at a later moment: the show before it is run in
// lockstep without drawing, exactly as a capture that starts there runs it
// (the same frames at 60 fps, timeline, camera, updates, and the levels of
// the song rendered from its start; the last frame before the moment drawn
// but not shown), then the song is started at that moment through the
// player's seek and the clock set to go on from it.
#pragma once

#include "frame/frame_loop.h"
#include "frame/show_clock.h"
#include "show/show.h"

// Frames per second of the run-through (the capture's default rate).
constexpr int kSeekFps = 60;

// Instead of beginShow, after the start-up.
void beginShowAt(Show& show, FrameHost& host, ShowClock& clock, double seconds);
