// Stereo DC blockers of up to four channels in vector lanes.
#include "sound/dsp/dc_blocker_lanes.h"

namespace synth {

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

}  // namespace synth
