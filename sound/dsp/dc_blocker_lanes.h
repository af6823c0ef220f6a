// The stereo DC blocker of up to four channels in vector lanes
// (stereo_lanes.h), each lane doing its blocker's scalar step.
#pragma once

#include "sound/dsp/dc_blocker.h"
#include "sound/lanes/stereo_lanes.h"

namespace synth {

// StereoDcBlocker lane-wise: the state of channel k's blocker in lanes 2k,
// 2k + 1.
template <int C>
struct DcLanes {
  typedef typename lanes::Vec<C>::F F;
  F x1, y1;

  DcLanes(StereoDcBlocker* const* dc, int used) {
    lanes::perSide<C>(x1, used, [dc](int k, int s) { return dc[k]->side[s].x1; });
    lanes::perSide<C>(y1, used, [dc](int k, int s) { return dc[k]->side[s].y1; });
  }
  // In place on one row.
  SYNTH_SHARED_BODY void step(F& x, const F& c) { x = dcBlockerStep(x, x1, y1, c); }
  void store(StereoDcBlocker* const* dc, int used) const {
    for (int k = 0; k < used; ++k) {
      for (int s = 0; s < 2; ++s)
        dc[k]->side[s].x1 = x1[2 * k + s], dc[k]->side[s].y1 = y1[2 * k + s];
    }
  }
};
template <int C>
struct DcRows {
  static SYNTH_SHARED_BODY void run(DcLanes<C>& dc, lanes::Rows<C>& rows, const int& n,
                                    const float& c) {
    DcLanes<C> local = dc;
    const typename lanes::Vec<C>::F coefficient = typename lanes::Vec<C>::F{} + c;
    for (int i = 0; i < n; ++i) local.step(rows.row[i], coefficient);
    dc = local;
  }
};

template <int C>
void dcRows(DcLanes<C>& dc, lanes::Rows<C>& rows, int n, float coefficient) {
  lanes::dispatch<DcRows<C>>(dc, rows, n, coefficient);
}

}  // namespace synth
