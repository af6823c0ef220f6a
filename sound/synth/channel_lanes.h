// Runs the effect chains of several channels side by side. Each chain is a
// string of per-sample recursions (DC blockers, detector and gain, shelf,
// chorus), too short on their own to keep the processor busy; with one
// channel per vector lane they overlap.
#pragma once

#include "sound/synth/channel_state.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

// For each k, the same samples and end state as
// channels[k]->runChain(buffers[k], n, rates); buffers are interleaved
// stereo, n ≤ kMaxFrameSize, and no two entries share a channel or buffer.
void runChannelChains(ChannelState* const* channels, float* const* buffers, int count, int n,
                      const RateConstants& rates, LaneScratch& scratch);

}  // namespace synth
