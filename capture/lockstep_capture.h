// The show's own frame loop driven in lockstep: frame n at exactly n / fps,
// the soundtrack rendered from the song player a frame's share at a time,
// and the written frames read back from an off-screen stand-in for the
// window (letterbox bars cropped: the pictures are the plan's size) and
// handed to a sink.
//
// Runs after the show's start-up (startShow in offline mode); starts the
// song and the clock itself.
#pragma once

#include <cstdint>
#include <string>

#include "capture/capture_plan.h"

class FrameSink;
struct Show;
class CaptureProgress;

// Where the time went, in seconds.
struct CaptureTimes {
  double sound = 0;    // the song player rendering the frames' samples
  double advance = 0;  // frames run without drawing: timeline, camera, updates
  double draw = 0;     // drawn frames: timeline, passes, updates, composition, read-back
  double write = 0;    // handing frames to the sink (encoding, PNG, the pipe)
  uint32_t framesRun = 0;
  uint32_t framesDrawn = 0;
  uint32_t framesWritten = 0;
};

// Sizes the show's window stand-in and targets for the plan's picture (the
// default layout scaled, see content/picture_size.h); before startShow.
void prepareCaptureShow(Show& show, const CapturePlan& plan);

// False with *error when the stand-in target cannot be made or the sink
// failed. `progress` may be null.
bool runLockstepCapture(Show& show, const CapturePlan& plan, FrameSink& sink,
                        CaptureProgress* progress, CaptureTimes* times, std::string* error);

// The shipped show started offline in this process, captured by
// runLockstepCapture and ended again. 0 when captured; 1 when the show did not
// start (start-up has said why); 2 with *error when the capture failed.
int captureInThisProcess(const CapturePlan& plan, FrameSink& sink, CaptureProgress* progress,
                         CaptureTimes* times, std::string* error);
