// Noise generators in lanes and the channel sum of the voices.
#include "sound/voice_batch.h"

#include <algorithm>

#include "sound/lane_rows.h"
#include "sound/noise_lanes.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"  // see lane_rows.h

namespace synth {

namespace {

// Up to kLanes noise oscillators, each adding (or ringing) into its own
// voice buffer. Lanes past the used ones read silence, hold no generator and
// go to `discard`.
void noiseGroup(const NoiseJob* jobs, int used, int n) {
  const float* in[kLanes];
  float* out[kLanes];
  float discard[kMaxFrameSize];
  NoiseLanes st{};
  for (int l = 0; l < kLanes; ++l) {
    in[l] = l < used ? jobs[l].buffer : kSilentRow;
    out[l] = l < used ? jobs[l].buffer : discard;
    if (l < used) st.load(l, *jobs[l].oscillator);
  }
  LaneRows rows;
  gatherRows(rows, in, coveredLanes(used), n);
  noiseRows(rows, n, st);
  scatterRows(rows, out, (used + 3) / 4 * 4, n);
  for (int l = 0; l < used; ++l) st.store(l, *jobs[l].oscillator, n);
}

// Each sample adds its voices in list order; the vectors only carry several
// samples at once. The wide build keeps its sums in the order the unpack
// instructions leave the samples in (l0 r0 l1 r1 | l4 r4 l5 r5 and
// l2 r2 l3 r3 | l6 r6 l7 r7) and restores the buffer's order once per step.
template <bool Wide>
SYNTH_SHARED_BODY void sumVoiceOutputsBody(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      V8 a, b;
      std::memcpy(&a, channel + 2 * i, 32);
      std::memcpy(&b, channel + 2 * i + 8, 32);
      V8 low = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
      V8 high = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
      for (int k = 0; k < count; ++k) {
        V8 l, r;
        std::memcpy(&l, left[k] + i, 32);
        std::memcpy(&r, right[k] + i, 32);
        low += __builtin_shufflevector(l, r, 0, 8, 1, 9, 4, 12, 5, 13);
        high += __builtin_shufflevector(l, r, 2, 10, 3, 11, 6, 14, 7, 15);
      }
      a = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
      b = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
      std::memcpy(channel + 2 * i, &a, 32);
      std::memcpy(channel + 2 * i + 8, &b, 32);
    }
  }
  for (; i + 4 <= n; i += 4) {
    V4 low, high;
    std::memcpy(&low, channel + 2 * i, 16);
    std::memcpy(&high, channel + 2 * i + 4, 16);
    for (int k = 0; k < count; ++k) {
      V4 l, r;
      std::memcpy(&l, left[k] + i, 16);
      std::memcpy(&r, right[k] + i, 16);
      low += __builtin_shufflevector(l, r, 0, 4, 1, 5);
      high += __builtin_shufflevector(l, r, 2, 6, 3, 7);
    }
    std::memcpy(channel + 2 * i, &low, 16);
    std::memcpy(channel + 2 * i + 4, &high, 16);
  }
  for (; i < n; ++i) {
    for (int k = 0; k < count; ++k) {
      channel[2 * i] += left[k][i];
      channel[2 * i + 1] += right[k][i];
    }
  }
}

void sumVoiceOutputsPlain(float* channel, const float* const* left, const float* const* right,
                          int count, int n) {
  sumVoiceOutputsBody<false>(channel, left, right, count, n);
}
SYNTH_WIDE_TARGET void sumVoiceOutputsWide(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  sumVoiceOutputsBody<true>(channel, left, right, count, n);
}

}  // namespace

void renderNoiseJobs(NoiseJob* jobs, int count, int n) {
  for (int first = 0; first < count; first += kLanes)
    noiseGroup(jobs + first, std::min(kLanes, count - first), n);
}

void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n) {
  if (wideVectorsEnabled()) {
    sumVoiceOutputsWide(channel, left, right, count, n);
  } else {
    sumVoiceOutputsPlain(channel, left, right, count, n);
  }
}

}  // namespace synth
