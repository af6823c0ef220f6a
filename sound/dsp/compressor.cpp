// Compressor detector and gain stage.
#include "sound/dsp/compressor.h"

#include <algorithm>

namespace synth {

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
  outputGain = (p[2] != 0.0f ? 1.0f : threshold) * std::exp2((p[8] - 64.0f) / 16.0f);
  ratio = p[5] / 128.0f;
  attack = std::exp2(-12.0f * p[6] / 128.0f);
  release = std::exp2(-16.0f * p[7] / 128.0f);
}

namespace {

// The pre-stage of the plain render: the samples go in as they are.
struct NoStage {
  void operator()(float&, float&) const {}
};

}  // namespace

// One loop per detector mode: the detector's level for a sample is used by
// the gain stage right away rather than kept for a second pass. Every value
// goes through the same operations, in the same order, as with a detector
// pass over the whole block followed by a gain pass.
template <uint32_t Mode, class Before>
void Compressor::run(float* buffer, int n, Before& stage) {
  // A local copy keeps the stage's state in registers: through the
  // reference it might share memory with the stores below.
  Before before = stage;
  constexpr bool meanSquare = Mode & kModeMeanSquare;
  constexpr bool independent = Mode & kModeIndependent;
  const float inv = inverseThreshold, out = outputGain, r = ratio;
  const float att = attack, rel = release;
  const uint32_t last = lookAhead;
  float env[2] = {peak[0], peak[1]};
  float sum[2] = {squareSum[0], squareSum[1]};
  uint32_t h = historyPos;
  float g[2] = {gain[0], gain[1]};
  uint32_t pos = lookAheadPos;
  for (int i = 0; i < n; ++i) {
    float in[2] = {buffer[2 * i], buffer[2 * i + 1]};
    before(in[0], in[1]);
    float level[2];
    if (!meanSquare && !independent) {
      peakLevelStep((in[0] + in[1]) / 2.0f, env[0], inv, level[0]);
      level[1] = level[0];
    } else if (meanSquare && !independent) {
      sharedSquareStep((in[0] + in[1]) / 2.0f, history[h][0], sum[0], history[h][0]);
      h = (h + 1) & (kHistoryLength - 1);
      meanSquareLevel(sum[0], inv, level[0]);
      level[1] = level[0];
    } else if (!meanSquare) {
      for (int s = 0; s < 2; ++s) peakLevelStep(in[s], env[s], inv, level[s]);
    } else {
      for (int s = 0; s < 2; ++s) sideSquareStep(in[s], history[h][s], sum[s], history[h][s]);
      h = (h + 1) & (kHistoryLength - 1);
      for (int s = 0; s < 2; ++s) meanSquareLevel(sum[s], inv, level[s]);
    }
    for (int s = 0; s < 2; ++s) {
      const float delayed = line[pos][s];
      line[pos][s] = in[s] * inv;
      gainStep(level[s], r, att, rel, g[s]);
      compressorOutput(delayed, out, g[s], buffer[2 * i + s]);
    }
    if (++pos > last) pos = 0;
  }
  // Only the state the mode uses moves.
  if (!meanSquare) {
    peak[0] = env[0];
    if (independent) peak[1] = env[1];
  } else {
    squareSum[0] = sum[0];
    if (independent) squareSum[1] = sum[1];
    historyPos = h;
  }
  gain[0] = g[0];
  gain[1] = g[1];
  lookAheadPos = pos;
  stage = before;
}

template <class Before>
void Compressor::renderAfterStage(Before& stage, float* buffer, int n) {
  if (bits & kModeOff) {
    Before before = stage;
    for (int i = 0; i < n; ++i) before(buffer[2 * i], buffer[2 * i + 1]);
    stage = before;
    return;
  }
  switch (bits & 3) {
    case 0:
      run<0>(buffer, n, stage);
      break;
    case 1:
      run<1>(buffer, n, stage);
      break;
    case 2:
      run<2>(buffer, n, stage);
      break;
    default:
      run<3>(buffer, n, stage);
      break;
  }
}

template void Compressor::renderAfterStage(DcAndCutsStep<false>&, float*, int);
template void Compressor::renderAfterStage(DcAndCutsStep<true>&, float*, int);

void Compressor::render(float* buffer, int n, float* /*levels*/) {
  if (bits & kModeOff) return;
  NoStage none;
  renderAfterStage(none, buffer, n);
}

void Compressor::renderAfter(StereoDcBlocker& dc, float coefficient, float* buffer, int n) {
  if (bits & kModeOff) {
    dc.render(buffer, n, coefficient);
    return;
  }
  StereoDcStep stage(dc, coefficient);
  renderAfterStage(stage, buffer, n);
  stage.store(dc);
}

}  // namespace synth
