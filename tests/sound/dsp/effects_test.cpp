// Channel and master effects: delay lengths, compressor rules, reverb decay,
// bass boost, the high-cut bypass and the channel effect order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sound/dsp/bass_boost.h"
#include "sound/dsp/compressor.h"
#include "sound/dsp/float_mode.h"
#include "sound/dsp/mod_delay.h"
#include "sound/dsp/reverb.h"
#include "sound/lanes/rows.h"
#include "tests/sound/synth/synth_test_util.h"

using synth::RateConstants;

namespace {

const RateConstants kRates = RateConstants::forRate(44100);

int argmaxAbs(const std::vector<float>& x) {
  return int(std::max_element(x.begin(), x.end(),
                              [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
             x.begin());
}

TEST(ModDelay, ChorusRightSideReadsOneSampleFurtherBack) {
  static float lines[2][2048];
  synth::ModDelay d;
  d.init(lines[0], lines[1], 2048);
  const float p[7] = {128, 64, 10, 10, 0, 0, 64};  // all wet, no feedback, depth 0
  d.set(p, kRates);
  EXPECT_EQ(d.leftDelay, 80);
  EXPECT_EQ(d.rightDelay, 80);
  std::vector<float> buffer(2 * 300, 0.0f);
  buffer[0] = buffer[1] = 1.0f;
  d.renderInPlace(buffer.data(), 300);
  EXPECT_EQ(argmaxAbs(synthtest::leftOf(buffer)), 79);
  EXPECT_EQ(argmaxAbs(synthtest::rightOf(buffer)), 80);
}

TEST(ModDelay, GlobalDelayLengthsScaleBy248AndAmount64Bypasses) {
  static float lines[2][32768];
  synth::ModDelay d;
  d.init(lines[0], lines[1], 32768);
  const float p[7] = {128, 64, 2, 3, 0, 0, 64};
  d.set(p, kRates);
  EXPECT_EQ(d.leftDelay, 496);
  EXPECT_EQ(d.rightDelay, 744);
  std::vector<float> send(1000, 0.0f), mix(2000, 0.0f);
  send[0] = 1.0f;
  d.renderSend(send.data(), mix.data(), 1000);
  EXPECT_EQ(argmaxAbs(synthtest::leftOf(mix)), 495);
  EXPECT_EQ(argmaxAbs(synthtest::rightOf(mix)), 744);
  const float off[7] = {64, 64, 2, 3, 0, 0, 64};
  d.set(off, kRates);
  EXPECT_FALSE(d.active());
}

std::vector<float> compressorParams(float mode, float stereo, float lookAhead, float threshold,
                                    float ratio = 64) {
  return {mode, stereo, 0, lookAhead, threshold, ratio, 0, 0, 64};
}

TEST(Compressor, BelowThresholdPassesTheSignalDelayedByTheLookAhead) {
  for (float lookAhead : {0.0f, 10.0f}) {
    for (float mode : {1.0f, 2.0f}) {
      static synth::Compressor c;
      c.init();
      c.set(compressorParams(mode, 1, lookAhead, 127).data());
      const int delay = int(std::lrint(lookAhead * 44.1f)) + 1;
      std::vector<float> x(2 * 1024), levels(2 * 1024);
      for (int i = 0; i < 1024; ++i) {
        x[2 * i] = 0.5f * float(std::sin(i * 0.05));
        x[2 * i + 1] = -0.25f * float(std::sin(i * 0.11));
      }
      std::vector<float> y = x;
      c.render(y.data(), 1024, levels.data());
      for (int i = delay; i < 1024; ++i) {
        ASSERT_NEAR(y[2 * i], x[2 * (i - delay)], 1e-6) << i;
        ASSERT_NEAR(y[2 * i + 1], x[2 * (i - delay) + 1], 1e-6) << i;
      }
    }
  }
}

TEST(Compressor, ReducesLevelsAboveThreshold) {
  static synth::Compressor c;
  c.init();
  c.set(compressorParams(1, 0, 0, 32, 128).data());  // threshold 8·2^−7.5 ≈ 0.044
  std::vector<float> x(2 * 4096, 0.5f), levels(2 * 4096);
  c.render(x.data(), 4096, levels.data());
  EXPECT_LT(x[2 * 4095], 0.1f);
}

TEST(Compressor, ModeChangesResetTheGainsOnceAndSharedPeakStartsFromZero) {
  static synth::Compressor c;
  c.init();
  c.set(compressorParams(1, 0, 0, 127).data());  // peak, shared: bits 0, no reset
  EXPECT_EQ(c.gain[0], 0.0f);
  c.set(compressorParams(2, 0, 0, 127).data());  // mean-square: reset
  EXPECT_EQ(c.gain[0], 1.0f);
  c.gain[0] = 0.5f;
  c.set(compressorParams(2, 0, 0, 127).data());  // unchanged mode: no reset
  EXPECT_EQ(c.gain[0], 0.5f);
  c.set(compressorParams(1, 1, 0, 127).data());  // independent peak
  EXPECT_EQ(c.gain[0], 1.0f);
  c.set(compressorParams(0, 0, 0, 127).data());  // off leaves the signal alone
  std::vector<float> x = {0.3f, -0.2f}, levels(2);
  c.render(x.data(), 1, levels.data());
  EXPECT_EQ(x[0], 0.3f);
}

double tailEnergy(float time, int from, int to) {
  static synth::Reverb r;
  static synth::LaneScratch scratch;
  r.clear();
  const float p[4] = {time, 128, 0, 128};
  r.set(p, kRates);
  std::vector<float> send(128, 0.0f), mix(256);
  double energy = 0;
  for (int frame = 0; frame * 128 < to; ++frame) {
    send[0] = frame == 0 ? 1.0f : 0.0f;
    std::fill(mix.begin(), mix.end(), 0.0f);
    r.render(send.data(), mix.data(), 128, scratch);
    for (int i = 0; i < 128; ++i) {
      const int t = frame * 128 + i;
      if (t >= from && t < to) energy += double(mix[2 * i]) * mix[2 * i];
    }
  }
  return energy;
}

TEST(Reverb, LongTimeRingsAndTimeZeroDiesAtOnce) {
  const double early = tailEnergy(100, 0, 22050);
  const double late = tailEnergy(100, 22050, 44100);
  EXPECT_GT(late, 0.05 * early);
  EXPECT_LT(late, early);
  // With time 0 the comb gains vanish and the alternating comb inputs cancel.
  EXPECT_LT(tailEnergy(0, 0, 44100), 1e-9 * early);
}

TEST(BassBoost, LiftsLowsAndLeavesHighsAndZeroBypasses) {
  auto gain = [](float amount, double hz) {
    synth::BassBoost b;
    b.set(amount, kRates);
    std::vector<float> x(2 * 8192);
    for (int i = 0; i < 8192; ++i)
      x[2 * i] = x[2 * i + 1] = 0.1f * float(std::sin(2 * M_PI * hz * i / 44100));
    b.render(x.data(), 8192);
    return synthtest::toneAmplitude(synthtest::leftOf(x), hz) / 0.1;
  };
  EXPECT_NEAR(gain(128, 30), 4.0, 0.2);  // A = 2: the shelf lifts by A²
  EXPECT_NEAR(gain(128, 8000), 1.0, 0.05);
  EXPECT_NEAR(gain(0, 30), 1.0, 1e-3);
}

// Tone amplitude of the synth's output for one sine note four octaves up,
// with the given high cut.
double masterGain(int highCut, int note, double hz) {
  patch::GlobalsBuilder g;
  g.set("highCut", uint8_t(highCut));
  synthtest::TestSynth t;
  t.start({synthtest::organ(3).set("transpose", 64 + 48)}, g);
  t.events({0x90, uint8_t(note), 100});
  t.render(4096);
  return synthtest::toneAmplitude(synthtest::leftOf(t.render(8192)), hz);
}

TEST(MasterStage, HighCut127IsABypassAnd126Filters) {
  // 17.7 kHz against 262 Hz: the (127/128)² one-pole of 126 loses about 3%.
  const double high = 130.8128 * std::pow(2.0, 84 / 12.0), low = 130.8128 * 2;
  const double open = masterGain(127, 96, high) / masterGain(127, 24, low);
  const double cut = masterGain(126, 96, high) / masterGain(126, 24, low);
  // The DC blockers of the chain shave ~1% off the low tone in both cases.
  EXPECT_NEAR(open, 1.0, 0.02);
  auto onePole = [](double hz) {
    const double a = (127.0 / 128) * (127.0 / 128), w = 2 * M_PI * hz / 44100;
    return a / std::hypot(1 - (1 - a) * std::cos(w), (1 - a) * std::sin(w));
  };
  EXPECT_NEAR(cut / open, onePole(high) / onePole(low), 0.001);
}

TEST(ChannelChain, EffectOrderPutsTheChorusBeforeOrAfterTheClipper) {
  auto renderOrder = [](int order) {
    patch::PatchBuilder p = synthtest::organ(3);
    p.set("channel.effectOrder", uint8_t(order));
    p.set("channel.shaper.mode", 2).set("channel.shaper.inputGain", 80);  // hard clip
    p.set("channel.chorus.amount", 127).set("channel.chorus.feedback", 120);
    // 336 samples: two periods of note 72, so the feedback comb resonates.
    p.set("channel.chorus.leftLength", 42).set("channel.chorus.rightLength", 42);
    synthtest::TestSynth t;
    t.start({p});
    t.events({0x90, 72, 127});
    std::vector<float> out = t.render(20000);
    synthtest::maybeWriteWav("effect_order_" + std::to_string(order), out);
    float left, right;
    t.synth->getChannelLevels(0, &left, &right);
    return left;
  };
  // Clipper last: the channel stays at the clip level (0.99) plus the
  // following DC blocker's overshoot on a near-square wave.
  EXPECT_LT(renderOrder(1), 1.2f);
  // Clipper first: the resonating feedback path is not clipped.
  EXPECT_GT(renderOrder(0), 3.0f);
}

}  // namespace
