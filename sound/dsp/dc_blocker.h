// One-pole DC blocker: y = x − x₁ + c·y₁, with the ε round trip flushing
// values far below ε to zero so that silence ends in exact zeros.
#pragma once

#include "sound/dsp/sample_math.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

// One sample x through a blocker with state x1, y1 into y (which may be x).
// T is float for one blocker or a vector of floats for one blocker per
// lane, each value seeing the same operations in the same order.
template <typename T>
inline void dcBlockerStep(const T& x, T& x1, T& y1, const T& coefficient, T& y) {
  const T out = ((x - x1 + coefficient * y1) + kEpsilon) - kEpsilon;
  x1 = x;
  y1 = out;
  y = out;
}

struct DcBlocker {
  float x1 = 0, y1 = 0;

  void reset() { x1 = y1 = 0; }
  // Reads and writes buffer[i·stride].
  void render(const float* in, float* out, int n, float coefficient, int stride = 1) {
    float px = x1, py = y1;
    for (int i = 0; i < n; ++i) {
      dcBlockerStep(in[i * stride], px, py, coefficient, out[i * stride]);
    }
    x1 = px;
    y1 = py;
  }
};

// Both sides of an interleaved stereo buffer, each with its own state. One
// loop carries both recursions so that each hides the other's latency.
struct StereoDcBlocker {
  DcBlocker side[2];

  void reset() { side[0].reset(), side[1].reset(); }
  void render(float* interleaved, int n, float coefficient) {
    float lx = side[0].x1, ly = side[0].y1, rx = side[1].x1, ry = side[1].y1;
    for (int i = 0; i < n; ++i) {
      dcBlockerStep(interleaved[2 * i], lx, ly, coefficient, interleaved[2 * i]);
      dcBlockerStep(interleaved[2 * i + 1], rx, ry, coefficient, interleaved[2 * i + 1]);
    }
    side[0].x1 = lx, side[0].y1 = ly, side[1].x1 = rx, side[1].y1 = ry;
  }
};

// StereoDcBlocker::render one sample pair at a time, for loops that run the
// blocker together with the stage after it.
struct StereoDcStep {
  float c, lx, ly, rx, ry;

  StereoDcStep(const StereoDcBlocker& dc, float coefficient)
      : c(coefficient),
        lx(dc.side[0].x1),
        ly(dc.side[0].y1),
        rx(dc.side[1].x1),
        ry(dc.side[1].y1) {}
  void operator()(float& l, float& r) {
    dcBlockerStep(l, lx, ly, c, l);
    dcBlockerStep(r, rx, ry, c, r);
  }
  void store(StereoDcBlocker& dc) const {
    dc.side[0].x1 = lx, dc.side[0].y1 = ly, dc.side[1].x1 = rx, dc.side[1].y1 = ry;
  }
};

// StereoDcBlocker::render of up to kMaxGroupChannels blockers, side by side
// in vector lanes (dc_blocker_lanes.cpp).
void dcBlockerLanes(StereoDcBlocker* const* blockers, float* const* buffers, int used, int n,
                    float coefficient, LaneScratch& scratch);
// The same with the `first` blockers and then the `second` ones, in one pass.
void dcBlockerPairLanes(StereoDcBlocker* const* first, StereoDcBlocker* const* second,
                        float* const* buffers, int used, int n, float coefficient,
                        LaneScratch& scratch);

// The master's DC blocker, then per side a one-pole low cut and, when
// HighCut, a one-pole high cut, one sample pair at a time: the pre-stage of
// the master compressor, so that the three recursions of both sides run in
// the compressor's loop.
template <bool HighCut>
struct DcAndCutsStep {
  StereoDcStep dc;
  float lowCut, highCut;
  float lc[2], hc[2];

  void operator()(float& l, float& r) {
    float x[2] = {l, r};
    dc(x[0], x[1]);
    for (int s = 0; s < 2; ++s) {
      const float hp = x[s] - lc[s];
      lc[s] += hp * lowCut;
      if (HighCut) {
        hc[s] += (hp - hc[s]) * highCut;
        x[s] = hc[s];
      } else {
        x[s] = hp;
      }
    }
    l = x[0];
    r = x[1];
  }
};

}  // namespace synth
