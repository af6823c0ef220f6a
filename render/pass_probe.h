// An optional observer of the frame's stages, for measurements: the frame
// calls passBegin / passEnd around each stage; with no probe set they do
// nothing. Main thread only.
#pragma once

enum class FrameStage {
  Shadow,       // shadow casters into the shadow map
  EyeDistance,  // eye distances into the velocity target's blue
  Velocity,     // screen velocities into its red and green
  MainDepth,    // depth into the multisampled main target
  Color,        // the lit pass
  Overlay,      // flares and text ribbons
  Compose,      // resolve, mipmaps, composition and fade onto the window
};
constexpr int kFrameStageCount = 7;

const char* frameStageName(FrameStage stage);

class PassProbe {
 public:
  virtual ~PassProbe() = default;
  virtual void begin(FrameStage stage) = 0;
  virtual void end(FrameStage stage) = 0;
};

// Null switches the probe off.
void setPassProbe(PassProbe* probe);

void passBegin(FrameStage stage);
void passEnd(FrameStage stage);
