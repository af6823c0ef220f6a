// The AVX2 instances of the block loops against their plain instances: the
// same samples bit for bit, for block lengths that leave ragged vector tails
// and for whole synth renders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/dsp/oscillator.h"
#include "sound/dsp/shaper.h"
#include "sound/lanes/dispatch.h"
#include "tests/sound/synth/synth_test_util.h"

using synth::RateConstants;

namespace {

const RateConstants kRates = RateConstants::forRate(44100);

using synth::BuildScope;

bool wideAvailable() {
  const BuildScope probe(true);
  return synth::wideVectorsEnabled();
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Block lengths below, at and around the lane widths, odd ones and the
// longest frame.
const int kLengths[] = {1, 3, 7, 8, 9, 13, 31, 127, 128, 129, 280};

// Renders consecutive blocks of the given lengths through one oscillator.
std::vector<float> oscillatorBlocks(int mode, int ring, float color, float note, bool wide) {
  const BuildScope build(wide);
  synth::Oscillator o;
  o.reset(1);
  o.note = note;
  const float p[6] = {float(mode), float(ring), 64, 70, color, 100};
  o.set(p, kRates);
  std::vector<float> out;
  for (int n : kLengths) {
    std::vector<float> b(n);
    for (int i = 0; i < n; ++i) b[i] = 0.25f + 0.001f * float(i);  // ring needs a signal
    o.render(b.data(), n, nullptr, nullptr);
    out.insert(out.end(), b.begin(), b.end());
  }
  out.push_back(float(o.phase));
  return out;
}

TEST(WideVectors, BandLimitedOscillatorsMatchThePlainLoops) {
  if (!wideAvailable()) GTEST_SKIP() << "no AVX2 on this processor";
  for (int mode : {synth::kOscTriSaw, synth::kOscPulse}) {
    for (int ring : {0, 1}) {
      // Colours 0 and 128 put the break point on the wrap; high notes put
      // an edge into many samples of each block.
      for (float color : {0.0f, 1.0f, 37.0f, 64.0f, 127.0f, 128.0f}) {
        for (float note : {12.0f, 60.0f, 119.0f}) {
          EXPECT_TRUE(sameBits(oscillatorBlocks(mode, ring, color, note, false),
                               oscillatorBlocks(mode, ring, color, note, true)))
              << "mode " << mode << " ring " << ring << " colour " << color << " note " << note;
        }
      }
    }
  }
}

std::vector<float> overdriveBlocks(bool stereo, bool wide) {
  const BuildScope build(wide);
  synth::Shaper s;
  s.reset();
  const float p[4] = {1, 45, 100, 80};
  s.set(p, kRates);
  std::vector<float> out;
  int k = 0;
  for (int n : kLengths) {
    std::vector<float> b((stereo ? 2 : 1) * n);
    // Sweeps through |v| < 1, the inner form's [1, 2) and beyond, both signs.
    for (float& x : b) x = -3.0f + 6.0f * float(k++ % 1001) / 1000.0f;
    if (stereo) {
      s.renderStereo(b.data(), n);
    } else {
      s.renderMono(b.data(), b.data(), n);
    }
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

TEST(WideVectors, OverdriveMatchesThePlainLoop) {
  if (!wideAvailable()) GTEST_SKIP() << "no AVX2 on this processor";
  for (bool stereo : {false, true}) {
    EXPECT_TRUE(sameBits(overdriveBlocks(stereo, false), overdriveBlocks(stereo, true)))
        << "stereo " << stereo;
  }
}

// Five voices (an odd count) of band-limited oscillators through the
// overdrive, rendered in run lengths that split control frames.
std::vector<float> synthRender(bool wide) {
  const BuildScope build(wide);
  synthtest::TestSynth t;
  patch::PatchBuilder p = synthtest::organ(synth::kOscTriSaw, 30);
  p.set("osc2.mode", 2).set("osc2.color", 90).set("osc2.volume", 60);
  p.set("shaper.mode", 1).set("shaper.inputGain", 50).set("shaper.param1", 100);
  p.polyphony(5);
  t.start({p});
  t.events({0x90, 40, 100, 47, 90, 52, 80, 59, 70, 88, 127});
  std::vector<float> out;
  for (int run : {1, 77, 128, 129, 500, 3001}) {
    const std::vector<float> r = t.render(run);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

TEST(WideVectors, SynthRenderMatchesThePlainLoops) {
  if (!wideAvailable()) GTEST_SKIP() << "no AVX2 on this processor";
  const std::vector<float> plain = synthRender(false);
  EXPECT_GT(synthtest::peak(plain), 0.01);
  EXPECT_TRUE(sameBits(plain, synthRender(true)));
}

}  // namespace
