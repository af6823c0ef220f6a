// Stereo DC blockers of up to four channels in vector lanes.
#include "sound/dsp/dc_blocker_lanes.h"

namespace synth {

// Runs a group's stereo DC blockers over their channel buffers in vector lanes. Samples are
// gathered into rows of the caller's scratch and filtered there in place, with each blocker's
// state held in lanes meanwhile. States and samples are written back afterwards, so the first
// scratch group is overwritten by every call.
void dcBlockerLanes(StereoDcBlocker* const* blockers, float* const* buffers, int used, int n,
                    float coefficient, LaneScratch& scratch) {
  GroupBuffers io(buffers, used);
  GroupRows& rows = scratch.groups[0];
  io.gather(rows, n);
  DcLanes dc;
  dc.load(blockers, used);
  runParts<DcRows, kGroupLanes>(0, 2 * used, dc, rows, n, coefficient);
  dc.store(blockers, used);
  io.scatter(rows, n);
}

void dcBlockerPairLanes(StereoDcBlocker* const* first, StereoDcBlocker* const* second,
                        float* const* buffers, int used, int n, float coefficient,
                        LaneScratch& scratch) {
  GroupBuffers io(buffers, used);
  GroupRows& rows = scratch.groups[0];
  io.gather(rows, n);
  DcLanes a, b;
  a.load(first, used);
  b.load(second, used);
  // Two lanes per channel: three channels fill lanes 0 to 5.
  runParts<TwoDcRows, kGroupLanes>(0, 2 * used, a, b, rows, n, coefficient);
  a.store(first, used);
  b.store(second, used);
  io.scatter(rows, n);
}

}  // namespace synth
