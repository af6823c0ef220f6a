// The speech synthesizer: formant targets per control frame, and the per-sample
// source, resonator bank and output stages.
#include "sound/speech/speech_synth.h"

#include <cmath>
#include <cstring>

#include "sound/speech/speech_frames.h"

using namespace speech;

namespace {

constexpr float kPi = 3.14159265358979f;

// A missing text is read as this one: silence without end.
const char kEmptyText[] = "";

// Fixed parts of the formant bank: the nasal resonator's bandwidth and the
// three resonators above the third formant (frequency, bandwidth).
constexpr float kNasalBandwidth = 100.0f;
constexpr float kFourth[2] = {3200.0f, 200.0f};
constexpr float kFifth[2] = {4000.0f, 500.0f};
constexpr float kSixth[2] = {6000.0f, 800.0f};

// The output resonator lifts the top of the spectrum (out = r(g) - g).
constexpr float kOutputFrequency = 12000.0f;
constexpr float kOutputBandwidth = 4000.0f;
constexpr float kOutputGain = 2.0f;

// Both one-pole high-passes: a corner of about 84 Hz at 44.1 kHz.
constexpr float kHighPassCoefficient = 0.012f;

constexpr int kSpeedController = 63;  // controller 4 values from here set the speed
constexpr int kDefaultSpeed = 3;

float levelGain(float level) {
  return std::exp2((level - 70.0f) / 6.0f);
}

float lerp(float u, float v, float w) {
  return u + (v - u) * w;
}

// Two-pole resonator step with coefficients k = (a, b, c).
inline float resonate(const float* k, float x, float& y1, float& y2) {
  float y = k[0] * x + k[1] * y1 + k[2] * y2;
  y2 = y1;
  y1 = y;
  return y;
}

}  // namespace

void SpeechSynth::init(uint32_t sampleRate) {
  sampleRate_ = sampleRate;
  twoPiOverRate_ = 2.0f * kPi / float(sampleRate);
  minusPiOverRate_ = -kPi / float(sampleRate);
  reset();
}

void SpeechSynth::reset() {
  frameTable();  // built on first use; done here so no render pays for it
  formantShift_ = 1.0f;
  sequencer_.setSpeed(kDefaultSpeed);
  std::memset(resonators_, 0, sizeof resonators_);
  previousExcitation_ = 0.0f;
  noiseSeed_ = 0;
  noiseState_ = 0.0f;
  highPass1_ = highPass2_ = 0.0f;
  output_ = {};
  setResonator(outputCoefficients_, kOutputFrequency, kOutputBandwidth, kOutputGain);
  resetGlide(text(0));
}

void SpeechSynth::setTexts(const char* const* texts) {
  for (int i = 0; i < kTextCount; ++i) texts_[i] = texts[i];
  sequencer_.setText(text(0));
}

const char* SpeechSynth::text(int index) const {
  return texts_[index] != nullptr ? texts_[index] : kEmptyText;
}

void SpeechSynth::resetGlide(const char* text) {
  sequencer_.restart(text);
  Glide silence = {kSilenceRow, kSilenceRow, 0.0f};
  computeTargets(silence, target_);
  std::memcpy(current_, target_, sizeof current_);
}

void SpeechSynth::noteOn() {
  sequencer_.noteOn();
}
void SpeechSynth::noteOff() {
  sequencer_.noteOff();
}

void SpeechSynth::setController(int number, int value) {
  if (number == 4) {
    if (value < kSpeedController) {
      resetGlide(text(value));
    } else {
      sequencer_.setSpeed(value - kSpeedController);
    }
  } else if (number == 5) {
    formantShift_ = std::exp2(float(value - 64) / 128.0f);
  }
}

void SpeechSynth::tick() {
  Glide glide;
  if (sequencer_.tick(&glide)) computeTargets(glide, target_);
}

// ---- formant targets --------------------------------------------------------

void SpeechSynth::setResonator(float* k, float frequency, float bandwidth, float gain) const {
  float r = std::exp(bandwidth * minusPiOverRate_);
  k[2] = -r * r;
  k[1] = 2.0f * r * std::cos(frequency * twoPiOverRate_);
  k[0] = (1.0f - k[1] - k[2]) * gain;
}

void SpeechSynth::computeTargets(const Glide& glide, float* block) const {
  const float* a = frameTable().rows[glide.current];
  const float* b = frameTable().rows[glide.start];
  float w = glide.weight;
  auto at = [&](int field) { return lerp(a[field], b[field], w); };
  float shift = formantShift_;
  float level56 = levelGain(at(kLevel56));

  setResonator(block + 0, at(kFNasal) * shift, kNasalBandwidth, levelGain(at(kLevelNasal)));
  setResonator(block + 3, at(kF1) * shift, at(kB1), levelGain(at(kLevel1)));
  setResonator(block + 6, at(kF2) * shift, at(kB2), levelGain(at(kLevel2)));
  setResonator(block + 9, at(kF3) * shift, at(kB3), levelGain(at(kLevel3)));
  setResonator(block + 12, kFourth[0] * shift, kFourth[1], levelGain(at(kLevel4)));
  setResonator(block + 15, kFifth[0] * shift, kFifth[1], level56);
  setResonator(block + 18, kSixth[0] * shift, kSixth[1], level56);
  block[kVoicingGain] = levelGain(at(kVoicing));
  block[kAspirationGain] = levelGain(at(kAspiration));
  block[kFricationGain] = levelGain(at(kFrication));
  block[kBypassGain] = levelGain(at(kBypass));
}

// ---- signal -----------------------------------------------------------------

void SpeechSynth::render(float* channelBuffer, int frames) {
  if (frames <= 0) return;
  // The state works in locals: through the members it might share memory
  // with the channel buffer, which keeps the compiler from holding any of it
  // in registers.
  float step[kBlockSize], k[kBlockSize];
  float inverseFrames = 1.0f / float(frames);
  for (int i = 0; i < kBlockSize; ++i) step[i] = (target_[i] - current_[i]) * inverseFrames;
  std::memcpy(k, current_, sizeof k);
  ResonatorState r[kResonatorCount];
  std::memcpy(r, resonators_, sizeof r);
  ResonatorState out = output_;
  float oc[3] = {outputCoefficients_[0], outputCoefficients_[1], outputCoefficients_[2]};
  float previous = previousExcitation_, hp1 = highPass1_, hp2 = highPass2_;
  uint32_t seed = noiseSeed_;
  float noise = noiseState_;
  // Uniform in [-1, 1) from the top 23 bits of an LCG, then a gentle
  // low-pass.
  auto next = [&seed, &noise] {
    seed = seed * 196314165u + 907633515u;
    const uint32_t bits = (seed >> 9) | 0x40000000u;
    float uniform;
    std::memcpy(&uniform, &bits, sizeof uniform);  // in [2, 4)
    noise = uniform - 3.0f + 0.75f * noise;
    return 0.25f * noise;
  };

  for (int n = 0; n < frames; ++n) {
    for (int i = 0; i < kBlockSize; ++i) k[i] += step[i];

    float voiced = channelBuffer[2 * n];
    float e = k[kVoicingGain] * voiced + k[kAspirationGain] * next();
    // Nasal and first formant take the excitation as it is; the higher
    // resonators take its difference, with frication noise, and alternate
    // in sign so that neighbouring formants add between their peaks.
    float s = resonate(k + 0, e, r[0].y1, r[0].y2) + resonate(k + 3, e, r[1].y1, r[1].y2);
    float x = e - previous + k[kFricationGain] * next();
    previous = e;
    for (int j = 2; j < kResonatorCount; ++j) s = resonate(k + 3 * j, x, r[j].y1, r[j].y2) - s;
    float o = k[kBypassGain] * x - s;

    float d = o - hp1;
    hp1 += kHighPassCoefficient * d;
    float g = d - hp2;
    hp2 += kHighPassCoefficient * g;

    float y = resonate(oc, g, out.y1, out.y2) - g;
    channelBuffer[2 * n] = y;
    channelBuffer[2 * n + 1] = y;
  }
  std::memcpy(current_, k, sizeof k);
  std::memcpy(resonators_, r, sizeof r);
  output_ = out;
  previousExcitation_ = previous;
  highPass1_ = hp1;
  highPass2_ = hp2;
  noiseSeed_ = seed;
  noiseState_ = noise;
}
