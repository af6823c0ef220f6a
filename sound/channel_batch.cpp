// Channel chains in vector lanes.
#include "sound/channel_batch.h"

namespace synth {

void runChannelChains(ChannelState* const* channels, float* const* buffers, int count, int n,
                      const RateConstants& rates) {
  for (int k = 0; k < count; ++k) channels[k]->runChain(buffers[k], n, rates);
}

}  // namespace synth
