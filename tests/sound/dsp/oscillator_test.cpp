// Oscillator waveforms: the band-limited modes against the exact mean of the
// ideal wave, zero mean over whole cycles, colour wrap, ring and FM rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/dsp/oscillator.h"

using synth::Oscillator;
using synth::RateConstants;

namespace {

const RateConstants kRates = RateConstants::forRate(44100);

Oscillator makeOsc(int mode, float color, float note = 60, float volume = 128) {
  Oscillator o;
  o.reset(1);
  o.note = note;
  const float p[6] = {float(mode), 0, 64, 64, color, volume};
  o.set(p, kRates);
  return o;
}

std::vector<float> run(Oscillator& o, int n, std::vector<float> buffer = {}) {
  if (buffer.empty()) buffer.assign(n, 0.0f);
  o.render(buffer.data(), n, nullptr, nullptr);
  return buffer;
}

// Antiderivatives of the ideal waves over one cycle [0, 1).
double triSawIntegral(double x, double c, double g) {
  const double m1 = g / c, m2 = -g / (1 - c);
  const double atC = g * c - m1 * c * c;
  if (x < c) return g * x + m1 * ((x - c) * (x - c) - c * c);
  return atC + g * (x - c) + m2 * (x - c) * (x - c);
}
double pulseIntegral(double x, double c, double g) {
  return x < c ? g * x : g * c - g * (x - c);
}

// Mean of the wave over [φ − δ, φ], wrapping through 1 → 0.
template <typename F>
double exactMean(F integral, uint32_t phase, uint32_t increment) {
  const double phi = phase / 4294967296.0, d = increment / 4294967296.0;
  if (phi >= d) return (integral(phi) - integral(phi - d)) / d;
  return (integral(1.0) - integral(phi - d + 1.0) + integral(phi)) / d;
}

struct BandLimitedCase {
  int mode;
  float color;
  float note;
};

class BandLimited : public ::testing::TestWithParam<BandLimitedCase> {};

TEST_P(BandLimited, EverySampleIsTheExactMeanOfTheIdealWave) {
  const BandLimitedCase k = GetParam();
  Oscillator o = makeOsc(k.mode, k.color, k.note, 100);
  const double g = 100.0 / 128.0;
  const double c = o.breakPoint / 4294967296.0;
  const uint32_t increment = o.increment;
  // Two full cycles at the lowest note cover every case of the table.
  const int n = 2 * int(4294967296.0 / increment) + 3;
  std::vector<float> out = run(o, n);
  uint32_t phase = 0;
  for (int i = 0; i < n; ++i) {
    const double want =
        k.mode == synth::kOscTriSaw
            ? exactMean([&](double x) { return triSawIntegral(x, c, g); }, phase, increment)
            : exactMean([&](double x) { return pulseIntegral(x, c, g); }, phase, increment);
    // Float phases keep 23 bits; the error grows with 1/δ at the edges.
    ASSERT_NEAR(out[i], want, 2e-3) << "sample " << i << " phase " << phase;
    phase += increment;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BandLimited,
                         ::testing::Values(BandLimitedCase{1, 64, 60}, BandLimitedCase{1, 20, 72},
                                           BandLimitedCase{1, 120, 96}, BandLimitedCase{1, 1, 100},
                                           BandLimitedCase{2, 64, 60}, BandLimitedCase{2, 30, 84},
                                           BandLimitedCase{2, 110, 103}));

// The edge list against its definition, sample by sample: wraps and break
// points at the block's first sample, break points 0 and just below a
// cycle, increments of 0, 1 and near a whole cycle, random blocks.
TEST(Oscillator, PhaseEdgesAreTheSamplesWhoseIntervalHoldsAWrapOrTheBreakPoint) {
  struct Case {
    uint32_t start, inc, bp;
    int n;
  };
  std::vector<Case> cases = {
      {0, 1000, 0x80000000u, 128},
      {5, 1000, 3, 128},
      {0xFFFFFF00u, 0x200, 0, 128},
      {0, 0, 0x1000, 128},
      {0x7FFFFFFFu, 1, 0x80000000u, 128},
      {0x10, 0xFFFFFFF0u, 0x10, 280},
      {0x12345678u, 0x9ABCDEF0u, 0xFFFFFFFFu, 77},
      {0x80000000u, 0x80000000u, 0, 9},
      {123, 0x7FFFFFFFu, 0x40000000u, 1},
  };
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  for (int k = 0; k < 2000; ++k) cases.push_back({next(), next() >> (next() % 32), next(), 128});
  for (const Case& c : cases) {
    std::vector<uint16_t> expected;
    uint32_t ph = c.start;
    for (int i = 0; i < c.n; ++i, ph += c.inc) {
      if (((ph - c.inc < c.bp) != (ph < c.bp)) || ph < c.inc) expected.push_back(uint16_t(i));
    }
    std::vector<uint16_t> list(c.n);
    const int m = synth::listPhaseEdges(c.start, c.inc, c.bp, c.n, list.data());
    list.resize(m);
    ASSERT_EQ(list, expected) << std::hex << c.start << " " << c.inc << " " << c.bp;
  }
}

// A step below the float phase's resolution (a note some 170 semitones
// under middle C) still wraps and passes the break point; those samples are
// the wave's level at the edge, not a mean over a zero-width interval.
TEST(Oscillator, StepsBelowThePhaseResolutionKeepTheWaveLevel) {
  for (int mode : {synth::kOscTriSaw, synth::kOscPulse}) {
    for (float color : {0.0f, 64.0f}) {
      Oscillator o = makeOsc(mode, color, -116);
      ASSERT_LT(o.increment, 512u);
      o.phase = 0u - 3 * o.increment;  // the wrap falls inside the block
      for (float y : run(o, 8)) ASSERT_LE(std::fabs(y), 1.0f) << mode << " " << color;
      o.phase = o.breakPoint - 3 * o.increment;
      for (float y : run(o, 8)) ASSERT_LE(std::fabs(y), 1.0f) << mode << " " << color;
    }
  }
}

TEST(Oscillator, TriangleAtColour64IsSymmetricWithPeakGain) {
  Oscillator o = makeOsc(synth::kOscTriSaw, 64, 36);
  std::vector<float> out = run(o, 4000);
  float lo = 0, hi = 0;
  for (float v : out) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_NEAR(hi, 1.0, 1e-3);
  EXPECT_NEAR(lo, -1.0, 1e-3);
}

TEST(Oscillator, WholeCyclesAverageToTheIdealMean) {
  // 3 cycles in 1024 samples: δ = 3/1024 does not divide the cycle, so most
  // edges fall inside samples and produce the fractional cases.
  for (int mode : {synth::kOscTriSaw, synth::kOscPulse}) {
    for (float color : {64.0f, 20.0f, 100.0f}) {
      Oscillator o = makeOsc(mode, color);
      o.increment = 3u << 22;
      std::vector<float> out = run(o, 1024);
      double sum = 0;
      int fractional = 0;
      for (float v : out) {
        sum += v;
        fractional += std::fabs(std::fabs(v) - 1.0f) > 1e-3f;
      }
      // Zero for every triangle/saw; the duty cycle's 2c − 1 for the pulse.
      const double want = mode == synth::kOscPulse ? 2.0 * color / 128.0 - 1.0 : 0.0;
      EXPECT_NEAR(sum / 1024, want, 1e-5) << "mode " << mode << " color " << color;
      if (mode == synth::kOscPulse) {
        EXPECT_GE(fractional, 4) << "color " << color;
      }
    }
  }
}

TEST(Oscillator, Colour128BehavesAsColour0) {
  for (int mode : {synth::kOscTriSaw, synth::kOscPulse}) {
    Oscillator a = makeOsc(mode, 0), b = makeOsc(mode, 128);
    EXPECT_EQ(a.breakPoint, b.breakPoint);
    EXPECT_EQ(run(a, 500), run(b, 500));
  }
}

TEST(Oscillator, MiddleCOneOctaveDownAtNote60) {
  Oscillator o = makeOsc(synth::kOscSine, 64, 60);
  EXPECT_NEAR(o.increment * 44100.0 / 4294967296.0, 130.8128, 0.001);
}

// A set with the same parameters is skipped, but a new note (or sample rate)
// under the same parameters still retunes the oscillator.
TEST(Oscillator, RepeatedSetFollowsTheNoteAndTheRate) {
  Oscillator o = makeOsc(synth::kOscSine, 64, 60);
  const float p[6] = {float(synth::kOscSine), 0, 64, 64, 64, 128};
  o.note = 72;
  o.set(p, kRates);
  EXPECT_NEAR(o.increment * 44100.0 / 4294967296.0, 2 * 130.8128, 0.002);
  o.set(p, RateConstants::forRate(22050));
  EXPECT_NEAR(o.increment * 22050.0 / 4294967296.0, 2 * 130.8128, 0.002);
}

TEST(Oscillator, FoldedSineMatchesSine) {
  Oscillator o = makeOsc(synth::kOscSine, 64, 69);
  std::vector<float> out = run(o, 2000);
  uint32_t phase = 0;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_NEAR(out[i], std::sin(2 * M_PI * phase / 4294967296.0), 2e-4) << i;
    phase += o.increment;
  }
}

// The FM sine reduces its phase without calling fmod where it can: the
// remainder must be fmod's, bit for bit, on both sides of every cycle edge
// and beyond the short path's range.
TEST(Oscillator, CycleRemainderIsFmodsBitForBit) {
  std::vector<float> xs = {0.0f, -0.0f, 1e-30f, -1e-30f, INFINITY, -INFINITY, NAN, 1e9f};
  for (int k = -5; k <= 5; ++k) {
    const float edge = k * synth::kTwoPi;
    float below = edge, above = edge;
    for (int step = 0; step < 40; ++step) {
      xs.push_back(below = std::nextafter(below, -INFINITY));
      xs.push_back(above = std::nextafter(above, INFINITY));
    }
    xs.push_back(edge);
  }
  for (int i = 0; i < 200000; ++i) xs.push_back(-40.0f + 80.0f * i / 200000);
  for (float x : xs) {
    const float want = std::fmod(x, synth::kTwoPi), got = synth::remainderOfCycle(x);
    uint32_t a, b;
    std::memcpy(&a, &want, 4);
    std::memcpy(&b, &got, 4);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << x;
    } else {
      ASSERT_EQ(a, b) << x;
    }
  }
}

TEST(Oscillator, RingOnTheFirstOscillatorIsSilent) {
  Oscillator o = makeOsc(synth::kOscSine, 64);
  o.ring = 1;
  for (float v : run(o, 256)) ASSERT_EQ(v, 0.0f);
}

// The ringing oscillator's own samples, edges included, times the buffer.
TEST(Oscillator, RingMultipliesThePreviousOutput) {
  for (int mode : {synth::kOscSine, synth::kOscPulse, synth::kOscTriSaw}) {
    Oscillator first = makeOsc(synth::kOscPulse, 64, 48);
    Oscillator second = makeOsc(mode, 40, 67);
    Oscillator plain = second;
    std::vector<float> a = run(first, 512);
    std::vector<float> alone = run(plain, 512);
    second.ring = 1;
    std::vector<float> ringed = run(second, 512, a);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(ringed[i], a[i] * alone[i]) << "mode " << mode;
  }
}

TEST(Oscillator, FmAfterSilentOscillatorsIsAPlainSine) {
  Oscillator o = makeOsc(synth::kOscFm, 64, 57, 64);
  std::vector<float> out = run(o, 3000);
  uint32_t phase = 0;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_NEAR(out[i], 0.5 * std::sin(2 * M_PI * phase / 4294967296.0), 2e-4) << i;
    phase += o.increment;
  }
}

TEST(Oscillator, FmWithANegativeModulatorStaysASine) {
  // Modulator values below −0.5 drive the sine argument negative.
  Oscillator o = makeOsc(synth::kOscFm, 64, 57);
  std::vector<float> buffer(1000);
  for (int i = 0; i < 1000; ++i) buffer[i] = -0.9f * float(i % 7) / 6.0f - 0.3f;
  std::vector<float> in = buffer;
  std::vector<float> out = run(o, 1000, buffer);
  uint32_t phase = 0;
  for (int i = 0; i < 1000; ++i) {
    const double want = std::sin(2 * M_PI * (phase / 4294967296.0 + 2.0 * in[i]));
    ASSERT_NEAR(out[i], want, 3e-4) << i;
    phase += o.increment;
  }
}

TEST(Oscillator, NoiseIsBoundedAndZeroMeanAndSeedsDiffer) {
  Oscillator a, b;
  a.reset(1), b.reset(2);
  const float p[6] = {4, 0, 64, 64, 0, 128};
  a.set(p, kRates), b.set(p, kRates);
  std::vector<float> x(44100, 0.0f), y(44100, 0.0f);
  a.render(x.data(), 44100, nullptr, nullptr);
  b.render(y.data(), 44100, nullptr, nullptr);
  double sum = 0;
  for (float v : x) {
    ASSERT_LE(std::fabs(v), 2.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 44100, 0.0, 0.02);
  EXPECT_NE(x, y);
}

}  // namespace
