// The frame's stage probe: a pointer and two forwarding calls.
#include "render/pass_probe.h"

namespace {

// Forwards the frame's stage marks to one observer through a single pointer, which setPassProbe
// replaces and passBegin and passEnd test on each call.
PassProbe* activeProbe = nullptr;

}  // namespace

const char* frameStageName(FrameStage stage) {
  switch (stage) {
    case FrameStage::Shadow:
      return "shadow";
    case FrameStage::EyeDistance:
      return "eye distance";
    case FrameStage::Velocity:
      return "velocity";
    case FrameStage::MainDepth:
      return "depth pre-pass";
    case FrameStage::Color:
      return "colour";
    case FrameStage::Overlay:
      return "overlay";
    case FrameStage::Compose:
      return "compose";
  }
  return "?";
}

void setPassProbe(PassProbe* probe) {
  // The pointer is borrowed: clear it with null before the probe is destroyed.
  activeProbe = probe;
}

void passBegin(FrameStage stage) {
  if (activeProbe) activeProbe->begin(stage);
}

void passEnd(FrameStage stage) {
  if (activeProbe) activeProbe->end(stage);
}
