// One-pole DC blocker: y = x − x₁ + c·y₁, with the ε round trip flushing
// values far below ε to zero so that silence ends in exact zeros.
#pragma once

#include "sound/synth_dsp.h"

namespace synth {

struct DcBlocker {
  float x1 = 0, y1 = 0;

  void reset() { x1 = y1 = 0; }
  // Reads and writes buffer[i·stride].
  void render(const float* in, float* out, int n, float coefficient, int stride = 1) {
    float px = x1, py = y1;
    for (int i = 0; i < n; ++i) {
      const float x = in[i * stride];
      const float y = ((x - px + coefficient * py) + kEpsilon) - kEpsilon;
      px = x;
      py = y;
      out[i * stride] = y;
    }
    x1 = px;
    y1 = py;
  }
};

// Both sides of an interleaved stereo buffer, each with its own state.
struct StereoDcBlocker {
  DcBlocker side[2];

  void reset() { side[0].reset(), side[1].reset(); }
  void render(float* interleaved, int n, float coefficient) {
    side[0].render(interleaved, interleaved, n, coefficient, 2);
    side[1].render(interleaved + 1, interleaved + 1, n, coefficient, 2);
  }
};

}  // namespace synth
