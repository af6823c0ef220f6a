// The show's entry: start-up in its fixed order, the frame loop, shutdown.
#pragma once

#include "frame/frame_loop.h"

// Returns the process exit code: 0 after a normal end, 1 when start-up failed.
int runShow(FrameHost& host);

// The host of the shipped program: platform timer, event pump and swap.
FrameHost& platformFrameHost();
