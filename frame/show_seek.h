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
// How often, on the host's timer, the run-through hands over to its watch:
// often enough that a request to quit is seen well within 0.2 s.
constexpr double kSeekWatchSeconds = 0.02;

// Lets the one who started the run-through see it go on and stop it: `poll`
// is called with the share done (0 to 1) at the start and then about every
// kSeekWatchSeconds; it returns false to abandon the run. Without a poll
// the run goes through unwatched.
struct SeekWatch {
  bool (*poll)(void* context, double done) = nullptr;
  void* context = nullptr;
};

// Runs frames [first, end) of the show at kSeekFps as a capture runs them
// (timeline, camera, updates, the levels of the sound seek, which must
// cover `end` frames), the last `drawn` of them drawn into the window but
// not shown. `seek` is the run's clock, standing at frame first - 1 (or
// freshly started for first = 0); it is left at the last frame. False when
// the watch abandoned the run.
bool runShowFrames(Show& show, FrameHost& host, ShowClock& seek, uint32_t first, uint32_t end,
                   uint32_t drawn, SeekWatch watch);

// Instead of beginShow, after the start-up. False when the watch abandoned
// the run: the song is then not started and the show is to end.
bool beginShowAt(Show& show, FrameHost& host, ShowClock& clock, double seconds,
                 SeekWatch watch = {});

// The live show's watch: the host's events are read at every poll, and
// Escape, a close request or SIGTERM abandon the run (other events are
// dropped, keys too unless `held` takes them); about every kSeekBarSeconds the window (of the
// show's size) shows a bar of the run-through's progress.
constexpr double kSeekBarSeconds = 0.05;
// Keys pressed during a run-through, kept for after it (the live show's
// transport keys); presses beyond the capacity are dropped.
struct HeldKeys {
  static constexpr int kCapacity = 8;
  KeyPress keys[kCapacity];
  int count = 0;
};
// With `held`, the keys go there instead of being dropped.
SeekWatch liveSeekWatch(const Show& show, FrameHost& host, HeldKeys* held = nullptr);
