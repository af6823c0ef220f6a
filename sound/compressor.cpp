// Compressor detector and gain stage.
#include "sound/compressor.h"

#include <algorithm>

namespace synth {

namespace {
// Per-sample fall of the peak envelope: after about 3,466 samples without a new peak it has
// halved.
constexpr float kPeakDecay = 0.9998f;
constexpr float kRmsScale = 0.011048543f;  // 1 / sqrt(8192)

// Rounding can leave a running square sum a hair below zero.
inline float rootOf(float sum) {
  return std::sqrt(std::max(sum, 0.0f));
}
}  // namespace

// previousBits starts at 0, so a first set() that picks any nonzero mode counts as a change and
// lifts the gains from 0 to 1.
void Compressor::init() {
  bits = kModeIndependent;
  previousBits = 0;
  inverseThreshold = ratio = outputGain = attack = release = 0;
  lookAhead = lookAheadPos = historyPos = 0;
  for (int s = 0; s < 2; ++s) gain[s] = peak[s] = squareSum[s] = 0;
  std::fill(&line[0][0], &line[0][0] + 2 * kLookAheadSlots, 0.0f);
  std::fill(&history[0][0], &history[0][0] + 2 * kHistoryLength, 0.0f);
}

void Compressor::set(const float* p) {
  // p[0] of 1 gives peak, 2 gives mean-square, and 0 gives -1 & 5 = 5, which includes the off bit.
  // p[1] adds the per-side bit, so p[0] = 2 with p[1] = 1 makes 3.
  bits = static_cast<uint32_t>(((roundToInt(p[0]) - 1) & 5) + 2 * roundToInt(p[1]));
  if (bits != previousBits) {
    // A new detector starts from unity gain and an empty history.
    gain[0] = gain[1] = 1.0f;
    peak[0] = peak[1] = 0;
    squareSum[0] = squareSum[1] = 0;
    std::fill(&history[0][0], &history[0][0] + 2 * kHistoryLength, 0.0f);
    previousBits = bits;
  }
  lookAhead = static_cast<uint32_t>(roundToInt(p[3] * 44.1f));
  const float threshold = p10(p[4] / 128.0f) * 8.0f;
  inverseThreshold = 1.0f / threshold;
  // The signal is delayed already divided by the threshold. Multiplying by it here undoes that,
  // and a nonzero p[2] leaves it out. p[8] is neutral at 64 and doubles the gain every 16 steps.
  outputGain = (p[2] != 0.0f ? 1.0f : threshold) * std::exp2((p[8] - 64.0f) / 16.0f);
  ratio = p[5] / 128.0f;
  attack = std::exp2(-12.0f * p[6] / 128.0f);
  release = std::exp2(-16.0f * p[7] / 128.0f);
}

// Writes one level per side, with 1.0 meaning at threshold. The shared modes follow the mean of
// both sides using only the state of side 0, and copy the level to both.
void Compressor::detect(const float* in, int n, float* levels) {
  const bool meanSquare = bits & kModeMeanSquare;
  const bool independent = bits & kModeIndependent;
  const float inv = inverseThreshold;
  if (!meanSquare && !independent) {
    float env = peak[0];
    for (int i = 0; i < n; ++i) {
      const float x = (in[2 * i] + in[2 * i + 1]) / 2.0f;
      // In silence the epsilon makes the envelope settle near 5000 * kEpsilon instead of decaying
      // towards denormals.
      env = std::max(std::fabs(x), env * kPeakDecay + kEpsilon);
      levels[2 * i] = levels[2 * i + 1] = env * inv;
    }
    peak[0] = env;
  } else if (meanSquare && !independent) {
    float sum = squareSum[0];
    uint32_t h = historyPos;
    for (int i = 0; i < n; ++i) {
      const float x = (in[2 * i] + in[2 * i + 1]) / 2.0f + kEpsilon;
      const float x2 = x * x;
      // Slot h still holds the square from kHistoryLength samples ago, so it must be subtracted
      // before the next line overwrites it.
      sum += x2 - history[h][0];
      history[h][0] = x2;
      h = (h + 1) & (kHistoryLength - 1);
      levels[2 * i] = levels[2 * i + 1] = rootOf(sum) * kRmsScale * inv;
    }
    squareSum[0] = sum;
    historyPos = h;
  } else if (!meanSquare) {
    for (int s = 0; s < 2; ++s) {
      float env = peak[s];
      for (int i = 0; i < n; ++i) {
        env = std::max(std::fabs(in[2 * i + s]), env * kPeakDecay + kEpsilon);
        levels[2 * i + s] = env * inv;
      }
      peak[s] = env;
    }
  } else {
    uint32_t h = historyPos;
    float sumL = squareSum[0], sumR = squareSum[1];
    for (int i = 0; i < n; ++i) {
      const float xl = in[2 * i], xr = in[2 * i + 1];
      // Here epsilon goes into the sum, not into the sample as in the shared branch, so the
      // history keeps plain squares.
      sumL += kEpsilon - history[h][0];
      sumL += xl * xl;
      history[h][0] = xl * xl;
      sumR += kEpsilon - history[h][1];
      sumR += xr * xr;
      history[h][1] = xr * xr;
      h = (h + 1) & (kHistoryLength - 1);
      levels[2 * i] = rootOf(sumL) * kRmsScale * inv;
      levels[2 * i + 1] = rootOf(sumR) * kRmsScale * inv;
    }
    squareSum[0] = sumL;
    squareSum[1] = sumR;
    historyPos = h;
  }
}

// Detection covers the whole block first, because the gain loop overwrites the buffer it reads.
// When off, buffer and state stay untouched.
void Compressor::render(float* buffer, int n, float* levels) {
  if (bits & kModeOff) return;
  detect(buffer, n, levels);
  const float inv = inverseThreshold, out = outputGain, r = ratio;
  float g[2] = {gain[0], gain[1]};
  uint32_t pos = lookAheadPos;
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < 2; ++s) {
      const float x = buffer[2 * i + s];
      const float delayed = line[pos][s];
      line[pos][s] = x * inv;
      const float level = levels[2 * i + s];
      // A level of 4 gives 1/4 at ratio 1, 1/2.5 = 0.4 at ratio 0.5, and no reduction at ratio 0.
      const float target = level < 1.0f ? 1.0f : 1.0f / (1.0f + (level - 1.0f) * r);
      // A rising gain uses release, a falling one attack.
      const float coefficient = target >= g[s] ? release : attack;
      g[s] += (target - g[s]) * coefficient;
      buffer[2 * i + s] = delayed * out * g[s];
    }
    // The line cycles through lookAhead + 1 slots, so a look-ahead of 0 still delays by one
    // sample. Comparing with > also brings back a position left beyond a shortened line.
    if (++pos > lookAhead) pos = 0;
  }
  gain[0] = g[0];
  gain[1] = g[1];
  lookAheadPos = pos;
}

}  // namespace synth
