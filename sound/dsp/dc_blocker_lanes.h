// The stereo DC blockers of a group of channels in vector lanes
// (lanes/rows.h), each lane doing its blocker's scalar step, on their own or
// as the first stage of another group kernel.
#pragma once

#include "sound/dsp/dc_blocker.h"
#include "sound/lanes/rows.h"

namespace synth {

// The state of channel k's blocker in lanes 2k, 2k + 1.
struct DcLanes {
  GroupFloats x1, y1;

  void load(StereoDcBlocker* const* dc, int used) {
    perSide(x1, used, [dc](int k, int s) { return dc[k]->side[s].x1; });
    perSide(y1, used, [dc](int k, int s) { return dc[k]->side[s].y1; });
  }
  void store(StereoDcBlocker* const* dc, int used) const {
    for (int k = 0; k < used; ++k) {
      for (int s = 0; s < 2; ++s)
        dc[k]->side[s].x1 = x1.v[2 * k + s], dc[k]->side[s].y1 = y1.v[2 * k + s];
    }
  }
};

// Parts first … first + P − 1 of the blockers, in registers for a loop.
template <typename V, int P>
struct DcParts {
  V x1[P], y1[P];
  V coefficient;

  SYNTH_SHARED_BODY DcParts(const DcLanes& dc, int first, float c) : coefficient(V{} + c) {
    for (int h = 0; h < P; ++h) x1[h] = at<V>(dc.x1, first + h), y1[h] = at<V>(dc.y1, first + h);
  }
  SYNTH_SHARED_BODY void step(int h, V& x) { dcBlockerStep(x, x1[h], y1[h], coefficient, x); }
  SYNTH_SHARED_BODY void store(DcLanes& dc, int first) const {
    for (int h = 0; h < P; ++h) at<V>(dc.x1, first + h) = x1[h], at<V>(dc.y1, first + h) = y1[h];
  }
};

// The blockers alone, in place on the rows.
struct DcRows {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, DcLanes& dc, GroupRows& rows, const int& n,
                                    const float& c) {
    DcParts<V, P> parts(dc, first, c);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) parts.step(h, at<V>(rows.row[i], first + h));
    }
    parts.store(dc, first);
  }
};

// Two blockers after each other, in one loop: the second takes the first's
// output sample by sample, as running one over the rows and then the other
// would give it.
struct TwoDcRows {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, DcLanes& a, DcLanes& b, GroupRows& rows,
                                    const int& n, const float& c) {
    DcParts<V, P> one(a, first, c), two(b, first, c);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        V& x = at<V>(rows.row[i], first + h);
        one.step(h, x);
        two.step(h, x);
      }
    }
    one.store(a, first);
    two.store(b, first);
  }
};

}  // namespace synth
