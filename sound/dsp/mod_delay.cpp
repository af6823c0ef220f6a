// Modulated delay lines.
#include "sound/dsp/mod_delay.h"

namespace synth {

// Runs a stereo delay with swept reads over two circular lines owned by the caller, either
// replacing a buffer as a chorus or adding to a mix as a send. Attaching the lines must come
// before setting parameters, since the delay lengths are scaled by the mask. For each sample a
// side reads its line before overwriting the slot at the write position, then both sides share one
// advance of position and phase.
void ModDelay::init(float* leftLine, float* rightLine, uint32_t length) {
  left = leftLine;
  right = rightLine;
  mask = length - 1;
  writePos = 0;
  phase = 0;
  for (uint32_t i = 0; i < length; ++i) left[i] = right[i] = 0.0f;
}

void ModDelay::set(const float* p, const RateConstants& rates) {
  // 64 is fully dry; 128 is fully wet, and 0 is fully wet with inverted sign.
  wet = (p[0] - 64.0f) / 64.0f;
  dry = 1.0f - std::fabs(wet);
  feedback = (p[1] - 64.0f) / 64.0f;
  // Reserves room for the sweep. A 2048-sample line gives a scale of 8, so the longest delay is
  // 1024, and the sweep adds at most 1022 whole samples.
  const float scale = static_cast<float>(mask - 1023) / 128.0f;
  leftDelay = roundToInt(p[2] * scale);
  rightDelay = roundToInt(p[3] * scale);
  phaseStep = roundToU32(p10(p[4] / 128.0f) * 1973915.5f * rates.srFactor);
  depth = static_cast<uint32_t>(roundToInt(p[5] / 128.0f * 1023.0f));
  // Doubling after the conversion keeps the rounded value within a signed 32-bit integer. 96 gives
  // a quarter cycle; 32 gives minus a quarter, which wraps to three quarters.
  phaseOffset = static_cast<uint32_t>(roundToInt((p[6] - 64.0f) / 128.0f * 2147483648.0f)) * 2u;
}

float ModDelay::read(const float* line, uint32_t base, uint32_t lfoPhase) const {
  uint32_t whole;
  float weight, read;
  delaySweep(lfoPhase, depth, whole, weight);
  // Unsigned wraparound makes the mask work below zero: 5 - 10 becomes slot 2043 of 2048.
  const uint32_t j = (base - whole) & mask;
  delayRead(line[j], line[(j + 1) & mask], weight, read);
  return read;
}

namespace {
struct NoStage {
  void operator()(float&, float&) const {}
};
}  // namespace

template <class Before>
void ModDelay::chorus(float* buffer, int n, Before& stage) {
  // Locals stay in registers; the line stores below might otherwise reach
  // them.
  Before before = stage;
  uint32_t w = writePos, ph = phase;
  const float d = dry, v = wet, fb = feedback;
  for (int i = 0; i < n; ++i) {
    float l = buffer[2 * i], r = buffer[2 * i + 1];
    before(l, r);
    const float xl = l + kEpsilon;
    const float xr = r + kEpsilon;
    // The right side reads one sample further back than the left.
    const float vr = read(right, w - rightDelay - 1, ph + phaseOffset);
    chorusMix(xr, vr, d, v, fb, buffer[2 * i + 1], right[w]);
    const float vl = read(left, w - leftDelay, ph);
    chorusMix(xl, vl, d, v, fb, buffer[2 * i], left[w]);
    ph += phaseStep;
    w = (w + 1) & mask;
  }
  writePos = w;
  phase = ph;
  // The stage ran on a local copy, so its state must be handed back or the blocker would lose its
  // history.
  stage = before;
}

void ModDelay::renderInPlace(float* buffer, int n) {
  NoStage none;
  chorus(buffer, n, none);
}

void ModDelay::renderInPlaceAfter(StereoDcBlocker& dc, float coefficient, float* buffer, int n) {
  StereoDcStep stage(dc, coefficient);
  chorus(buffer, n, stage);
  stage.store(dc);
}

void ModDelay::renderSend(const float* send, float* mix, int n) {
  const int done = globalDelayBlocks(*this, send, mix, n);
  // The scalar loop continues from the position and phase in this object. If 96 of 100 samples are
  // done, it starts at send + 96 and mix + 192, as the mix is interleaved.
  renderSendScalar(send + done, mix + 2 * done, n - done);
}

void ModDelay::renderSendScalar(const float* send, float* mix, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = send[i] + kEpsilon;
    const float vr = read(right, writePos - rightDelay - 1, phase + phaseOffset);
    mix[2 * i + 1] += vr * wet;
    delayFeedback(x, vr, feedback, right[writePos]);
    const float vl = read(left, writePos - leftDelay, phase);
    mix[2 * i] += vl * wet;
    delayFeedback(x, vl, feedback, left[writePos]);
    phase += phaseStep;
    writePos = (writePos + 1) & mask;
  }
}

}  // namespace synth
