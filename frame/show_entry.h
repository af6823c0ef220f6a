// The show's entry: start-up in its fixed order, the frame loop, shutdown.
//
// The steps are shared with the offline capture, which starts the same show
// (same order, same seeds) without a sound thread and drives the frame loop
// with a clock of its own.
#pragma once

#include "frame/frame_loop.h"
#include "frame/show_clock.h"
#include "frame/show_options.h"
#include "show/show.h"

enum class ShowMode : uint8_t {
  Live,     // the window as configured, the sound thread, the cycle-counter seed
  Offline,  // a hidden window, no sound thread, the synth's seed fixed
};

// The record the shipped programs run (the show, the capture, the
// benchmarks); tests make records of their own.
Show& shippedShow();

// Returns the process exit code: 0 after a normal end, 1 when start-up failed.
int runShow(FrameHost& host, const ShowOptions& options = ShowOptions());

// The host of the shipped program: platform timer, event pump and swap.
FrameHost& platformFrameHost();

// Every start-up step up to the song's start; non-zero = the show cannot run
// (the reason was shown). Call endShow afterwards in either case.
int startShow(Show& show, ShowMode mode);
// Starts the song from its beginning and the clock at the timer's reading.
void beginShow(Show& show, ShowClock& clock, double timerSeconds);
// Targets, sound and platform, released in the show's order.
void endShow();
