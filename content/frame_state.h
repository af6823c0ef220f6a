// Frame-wide values shared by the frame loop, the show script, the scenes and
// the value tracks, in one record that the show owns and hands to what reads
// or writes it. Main thread only.
#pragma once

#include <cstdint>

#include "base/math.h"

// T0: many event times are written as T0 plus a constant (a float widened).
constexpr double kTimeOffset = static_cast<double>(-0.58f);

// Show constant R: many event times are written as R plus a constant.
constexpr double kShowConstantR = 59.8;

// The fixed start-up configuration (there is no settings file).
struct DisplayConfig {
  int32_t windowWidth = 800;
  int32_t windowHeight = 600;
  int32_t targetWidth = 800;   // off-screen targets the scenes render into
  int32_t targetHeight = 450;  // shown letterboxed in the window
  uint8_t fullscreen = 1;
  uint8_t postProcess = 1;    // velocity pass plus motion blur and bloom; 0 = plain copy
  float fieldOfView = 60.0f;  // vertical, degrees; changed by the show script
  double timeOffset = kTimeOffset;
};

// Music level per level slot (0-15 synth channels, 16 master, 17-31 zero),
// sampled once per frame from the song player.
constexpr int kLevelSlots = 32;
struct MusicLevels {
  float left[kLevelSlots] = {};
  float right[kLevelSlots] = {};
};

struct FrameState {
  DisplayConfig config;
  // Opacity of the black quad drawn over the window at the end of each frame.
  float fadeLevel = 1.0f;
  MusicLevels levels;
  // Set once at start-up (computeLight).
  Vec4 lightDirection;
  Vec4 lightPosition;
};

void computeLight(FrameState& frame);
