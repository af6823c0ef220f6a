// Frame-wide values shared by the frame loop, the show script, the scenes and
// the value tracks. Main thread only.
#pragma once

#include <cstdint>

#include "base/math.h"

// T0: many event times are written as T0 plus a constant (a float widened).
constexpr double kTimeOffset = static_cast<double>(-0.58f);

// The fixed start-up configuration (there is no command line or settings file).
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

extern DisplayConfig displayConfig;

// Show constant R: many event times are written as R plus a constant.
constexpr double kShowConstantR = 59.8;

// Opacity of the black quad drawn over the window at the end of each frame.
extern float fadeLevel;

// Music level per level slot (0-15 synth channels, 16 master, 17-31 zero),
// sampled once per frame from the song player.
constexpr int kLevelSlots = 32;
extern float channelLevelLeft[kLevelSlots];
extern float channelLevelRight[kLevelSlots];

// Computed once at start-up (computeLight).
extern Vec4 lightDirection;
extern Vec4 lightPosition;
void computeLight();
