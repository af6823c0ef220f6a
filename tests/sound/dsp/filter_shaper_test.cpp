// Filters measured with sine inputs, shaper mappings, the arctangent's two
// forms, and the DC blocker.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/shaper.h"
#include "sound/dsp/voice_filter.h"
#include "sound/synth/voice.h"

using synth::RateConstants;
using synth::Shaper;
using synth::VoiceFilter;

namespace {

// The sample rate here must stay equal to the 44100 written out in sine(), or every frequency
// passed to gainAt() would be off relative to the filter's corner.
const RateConstants kRates = RateConstants::forRate(44100);

std::vector<float> sine(double hz, int n, float amplitude) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = amplitude * float(std::sin(2 * M_PI * hz * i / 44100.0));
  return x;
}

// Steady-state gain of the filter for a sine of `hz`.
double gainAt(int mode, float cutoff, float resonance, double hz) {
  // A fresh filter for every call keeps one measurement's state out of the next.
  VoiceFilter f;
  f.reset();
  f.set(float(mode), cutoff, resonance, kRates);
  // The level is kept small because the ladder has a cubic stage, whose effect grows with
  // amplitude and would make the gain depend on the level.
  const float amplitude = 0.05f;
  std::vector<float> x = sine(hz, 16384, amplitude), y(16384);
  f.render(x.data(), y.data(), 16384);
  double peak = 0;
  // The first 8192 samples, about 0.19 s, are left out as the start-up transient. The remaining
  // window still holds more than half a period of the slowest sine used, 5 Hz with 8820 samples
  // per period, so the absolute peak falls inside it.
  for (int i = 8192; i < 16384; ++i) peak = std::max(peak, std::fabs(double(y[i])));
  return peak / amplitude;
}

// One frequency well inside the pass band and one that must be attenuated; for the notch the
// latter is the corner itself.
struct ResponseCase {
  int mode;
  double passHz, stopHz;
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(FilterResponse, PassesOneSideOfTheCutoffAndAttenuatesTheOther) {
  const ResponseCase k = GetParam();
  // Cutoff 64 puts the corner near 440 Hz.
  EXPECT_NEAR(gainAt(k.mode, 64, 0, k.passHz), 1.0, 0.15);
  EXPECT_LT(gainAt(k.mode, 64, 0, k.stopHz), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FilterResponse,
                         ::testing::Values(ResponseCase{synth::kFilterLowPass, 60, 6000},
                                           ResponseCase{synth::kFilterHighPass, 8000, 40},
                                           ResponseCase{synth::kFilterNotch, 60, 440},
                                           ResponseCase{synth::kFilterLadderLowPass, 60, 8000},
                                           ResponseCase{synth::kFilterLadderHighPass, 9000, 5}));

TEST(VoiceFilter, BandPassPeaksAtTheCutoff) {
  const double atCorner = gainAt(synth::kFilterBandPass, 64, 0, 440);
  // The two skirts are judged against the gain measured here, so the test doesn't depend on the
  // band-pass having exactly unit gain at its corner.
  EXPECT_GT(atCorner, 0.7);
  EXPECT_LT(gainAt(synth::kFilterBandPass, 64, 0, 40), 0.2 * atCorner);
  EXPECT_LT(gainAt(synth::kFilterBandPass, 64, 0, 6000), 0.2 * atCorner);
}

TEST(VoiceFilter, ResonanceRaisesAPeakNearTheCutoff) {
  // The ladder's feedback reaches self-oscillation near resonance 34, so it
  // is measured below that; its feedback also lowers the pass-band gain.
  struct Case {
    int mode;
    float resonance;
    // Least ratio of the highest gain to the gain at 40 Hz with the same resonance.
    double lift;
  };
  for (const Case& c :
       {Case{synth::kFilterLowPass, 110, 2.5}, Case{synth::kFilterLadderLowPass, 30, 1.6}}) {
    double best = 0, bestHz = 0;
    // Steps of 5 % give 90 frequencies from 50 Hz to about 3840 Hz, evenly spaced in pitch.
    for (double hz = 50; hz < 4000; hz *= 1.05) {
      const double g = gainAt(c.mode, 64, c.resonance, hz);
      if (g > best) best = g, bestHz = hz;
    }
    // Measured with the resonance still on, so that the ladder's lowered pass band is part of the
    // reference and only the peak's height above it counts.
    const double base = gainAt(c.mode, 64, c.resonance, 40);
    EXPECT_GT(best, c.lift * base) << "mode " << c.mode;
    EXPECT_GT(bestHz, 150) << "mode " << c.mode;
    EXPECT_LT(bestHz, 1200) << "mode " << c.mode;
  }
}

TEST(VoiceFilter, LadderSelfOscillatesAtHighResonance) {
  VoiceFilter f;
  f.reset();
  f.set(synth::kFilterLadderLowPass, 64, 100, kRates);
  std::vector<float> silence(44100, 0.0f), y(44100);
  f.render(silence.data(), y.data(), 44100);  // ε alone starts it
  double peak = 0;
  // Only the last 4100 samples count, which gives the oscillation about 0.9 s to build up from
  // almost nothing.
  for (int i = 40000; i < 44100; ++i) peak = std::max(peak, std::fabs(double(y[i])));
  EXPECT_GT(peak, 0.3);
  EXPECT_LT(peak, 2.0);  // the cubic stage bounds it
}

TEST(VoiceFilter, AllPassSumAndOffCopy) {
  // high + band + low of the state-variable filter is flat at zero resonance.
  for (double hz : {50.0, 440.0, 5000.0}) {
    EXPECT_NEAR(gainAt(synth::kFilterAll, 64, 0, hz), 1.0, 0.6) << hz;
    EXPECT_DOUBLE_EQ(gainAt(synth::kFilterOff, 64, 0, hz),
                     gainAt(synth::kFilterOff + 8, 64, 0, hz));  // modes wrap at 8
  }
}

// ---- arctangent ----------------------------------------------------------------

double secondForm(double a) {
  // Odd in a, so negative inputs mirror positive ones. It follows the arctangent closely for small
  // a, but gives about 1.1626 at 3, where the true value is 1.249, and then falls off roughly as
  // 7.4 / a: 0.67 at 10 and 0.074 at 100.
  return a * (0.43157974 * a * a + 1) / (a * a * (0.05831938 * a * a + 0.76443945) + 1);
}

TEST(AtanApprox, FirstFormBetweenOneAndTwoSecondFormElsewhere) {
  struct Case {
    float v;
    double want, tolerance;
  };
  // The rows at 1.999 and 2 pin the switch between the forms: the expected values differ by 0.012,
  // six times the tolerance, so the wrong form on either side fails.
  const Case cases[] = {
      {0.5f, std::atan(0.5), 2e-3},
      {1.0f, std::atan(1.0), 1e-3},
      {1.5f, std::atan(1.5), 1e-3},
      {1.999f, 1.105, 2e-3},
      {2.0f, 1.093, 2e-3},
      {3.0f, secondForm(3.0), 1e-5},
      {10.0f, 0.67, 0.01},
      {100.0f, 0.07, 0.01},
      {-1.5f, -std::atan(1.5), 1e-3},
      {-3.0f, -secondForm(3.0), 1e-5},
  };
  for (const Case& c : cases) EXPECT_NEAR(synth::atanApprox(c.v), c.want, c.tolerance) << c.v;
  EXPECT_GT(synth::atanApprox(3.0f), 1.16f);  // the bump above π/2·0.7 near 3
}

// ---- shaper ----------------------------------------------------------------------

Shaper makeShaper(float mode, float inputGain, float a, float b) {
  // The gains the tests rely on fit 2^((inputGain - 32) / 16): 32 gives 1 and 48 gives 2.
  Shaper s;
  s.reset();
  const float p[4] = {mode, inputGain, a, b};
  s.set(p, kRates);
  return s;
}

TEST(Shaper, OverdriveUsesTheApproximationScaledByTheExactArctangent) {
  Shaper s = makeShaper(1, 32, 128, 64);  // unity input gain, no bias
  EXPECT_FLOAT_EQ(s.inputGain, 1.0f);
  // 1.5 takes the first form, 3 and -0.25 the second.
  const float in[3] = {1.5f, 3.0f, -0.25f};
  float out[3];
  s.renderMono(in, out, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(out[i], synth::atanApprox(in[i]) / std::atan(1.0f)) << in[i];
  }
}

TEST(Shaper, OverdriveBlocksMatchTheOneSampleMapping) {
  Shaper s = makeShaper(1, 45, 100, 80);  // gain 2^(13/16), some bias
  // An odd length leaves a remainder after blocks of any even size, so the tail is compared too.
  std::vector<float> in(1001), out(1001);
  for (int i = 0; i < 1001; ++i) in[i] = -3.0f + 6.0f * float(i) / 1000.0f;  // crosses 1, 2, 3
  s.renderMono(in.data(), out.data(), 1001);
  for (int i = 0; i < 1001; ++i) {
    // Equality is exact, so the block path must round as this expression does; a fused
    // multiply-add, which rounds once instead of twice, could differ in the last bit.
    ASSERT_EQ(out[i], synth::atanApprox(in[i] * s.inputGain + s.bias) * s.outputGain) << in[i];
  }
}

TEST(Shaper, ClipBitCrusherAndDecimator) {
  Shaper clip = makeShaper(2, 48, 64, 64);  // input gain 2, output 0.5
  const float in[4] = {0.1f, 0.6f, -2.0f, 0.0f};
  float out[4];
  clip.renderMono(in, out, 4);
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  // 0.6 doubles to 1.2, is clipped to 1 and halved to 0.5.
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  EXPECT_FLOAT_EQ(out[2], -0.5f);

  Shaper crusher = makeShaper(3, 32, 0, 0);
  EXPECT_EQ(crusher.crushStep, 1);
  EXPECT_FLOAT_EQ(crusher.crushScale, 32768.0f);
  const float c[3] = {0.30001f, -1.5f, 1.0f};
  crusher.renderMono(c, out, 3);
  EXPECT_FLOAT_EQ(out[0], std::nearbyint(0.30001f * 32768.0f) / 32768.0f);
  // The limit is symmetric: -1.5 stops at -32767 steps, not at -32768.
  EXPECT_FLOAT_EQ(out[1], -32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(out[2], 32767.0f / 32768.0f);

  Shaper coarse = makeShaper(3, 32, 1, 0);  // 257 steps per level
  const float d = 0.01f;
  coarse.renderMono(&d, out, 1);
  // 0.01 is 327.68 steps, or 1.275 levels of 257, which rounds to one level: 257 / 32768, about
  // 0.0078.
  EXPECT_FLOAT_EQ(out[0], std::nearbyint(d * 32768.0f / 257.0f) * 257.0f / 32768.0f);

  Shaper decimator = makeShaper(4, 32, 64, 0);  // a new sample every 32
  std::vector<float> ramp(128), held(128);
  // Each sample equals its index, so a held value tells when it was taken.
  for (int i = 0; i < 128; ++i) ramp[i] = float(i);
  decimator.renderMono(ramp.data(), held.data(), 128);
  EXPECT_EQ(held[0], 0.0f);
  EXPECT_EQ(held[31], 31.0f);
  // The value taken at index 31 lasts through 62, and the next one comes at 63, 32 samples later.
  EXPECT_EQ(held[62], 31.0f);
  EXPECT_EQ(held[63], 63.0f);
}

TEST(Shaper, StereoLadderFiltersTheSidesIndependently) {
  for (float mode : {10.0f, 11.0f}) {
    Shaper stereo = makeShaper(mode, 32, 64, 20);
    Shaper mono = makeShaper(mode, 32, 64, 20);
    Shaper silent = makeShaper(mode, 32, 64, 20);
    std::vector<float> x = sine(300, 1024, 0.3f), buffer(2048, 0.0f), ref(1024);
    std::vector<float> zeros(1024, 0.0f), quiet(1024);
    // Only the left side carries the sine; any leak between the sides would show on the right.
    for (int i = 0; i < 1024; ++i) buffer[2 * i] = x[i];
    stereo.renderStereo(buffer.data(), 1024);
    mono.renderMono(x.data(), ref.data(), 1024);
    // The right side is compared with a mono render of silence rather than with zero, since the
    // filter's ε can make silence come out as something other than exact zeros.
    silent.renderMono(zeros.data(), quiet.data(), 1024);
    for (int i = 0; i < 1024; ++i) {
      ASSERT_EQ(buffer[2 * i], ref[i]) << i;
      ASSERT_EQ(buffer[2 * i + 1], quiet[i]) << i;
    }
  }
}

TEST(DcBlocker, RemovesDcAndSettlesFarBelowAudibility) {
  synth::DcBlocker dc;
  // One second of constant 0.5, then one second of silence for the tail to decay.
  std::vector<float> x(44100 * 2, 0.5f);
  for (int i = 44100; i < 88200; ++i) x[i] = 0.0f;
  dc.render(x.data(), x.data(), 88200, kRates.dcCoefficient);
  EXPECT_NEAR(x[0], 0.5f, 1e-6);
  EXPECT_LT(std::fabs(x[44099]), 1e-3f);
  // The ε round trip quantises the tail to multiples of 2^-41 and stops it
  // there instead of letting it run through the denormals.
  EXPECT_LT(std::fabs(x[88199]), 1e-9f);
  // One step of 2^-41 is about 4.5e-13, so a tail that isn't exactly zero must lie above 1e-13.
  EXPECT_TRUE(x[88199] == 0.0f || std::fabs(x[88199]) >= 1e-13f);
}

}  // namespace

namespace {}  // namespace
