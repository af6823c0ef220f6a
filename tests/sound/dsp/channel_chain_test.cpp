// The channel chain's fused loops against the block-by-block order they
// replace: each stage over the whole block before the next. Both must give
// the same samples bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "sound/dsp/compressor.h"
#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/level_meter.h"
#include "sound/dsp/mod_delay.h"

namespace {

// Feeds one signal to two paths with equal settings: a fused loop, and a reference that runs stage
// after stage over the block. The compressor reference works on the state fields of a real
// synth::Compressor, so parameter conversion is shared and only the loops are compared. State
// carries from one run length to the next, so both paths must get matching calls in the same
// order. Regrouping the float arithmetic would change the rounding and break exact equality.
constexpr float kEps = synth::kEpsilon;

// The detector as a pass of its own over the block, writing every level.
void referenceDetect(synth::Compressor& c, const float* in, int n, float* levels) {
  const bool meanSquare = c.bits & synth::Compressor::kModeMeanSquare;
  const bool independent = c.bits & synth::Compressor::kModeIndependent;
  const float inv = c.inverseThreshold;
  const float decay = 0.9998f, scale = 0.011048543f;
  // Adding and subtracting squares can leave the running sum slightly below zero through rounding,
  // and the square root of that would be NaN.
  auto root = [](float s) { return std::sqrt(std::max(s, 0.0f)); };
  const uint32_t wrap = synth::Compressor::kHistoryLength - 1;
  if (!meanSquare && !independent) {
    float env = c.peak[0];
    for (int i = 0; i < n; ++i) {
      // Shared detection averages the sides first, so 0.5 and -0.5 cancel and the level only
      // decays. In silence kEps holds the envelope near kEps / 0.0002, 5000 times kEps, instead of
      // letting it fade to zero.
      const float x = (in[2 * i] + in[2 * i + 1]) / 2.0f;
      env = std::max(std::fabs(x), env * decay + kEps);
      levels[2 * i] = levels[2 * i + 1] = env * inv;
    }
    c.peak[0] = env;
  } else if (meanSquare && !independent) {
    float sum = c.squareSum[0];
    uint32_t h = c.historyPos;
    for (int i = 0; i < n; ++i) {
      const float x = (in[2 * i] + in[2 * i + 1]) / 2.0f + kEps;
      const float x2 = x * x;
      sum += x2 - c.history[h][0];
      c.history[h][0] = x2;
      h = (h + 1) & wrap;
      levels[2 * i] = levels[2 * i + 1] = root(sum) * scale * inv;
    }
    c.squareSum[0] = sum;
    c.historyPos = h;
  } else if (!meanSquare) {
    for (int s = 0; s < 2; ++s) {
      float env = c.peak[s];
      for (int i = 0; i < n; ++i) {
        env = std::max(std::fabs(in[2 * i + s]), env * decay + kEps);
        levels[2 * i + s] = env * inv;
      }
      c.peak[s] = env;
    }
  } else {
    uint32_t h = c.historyPos;
    for (int s = 0; s < 2; ++s) {
      float sum = c.squareSum[s];
      // Both sides walk the same rows in different columns, so the second starts again from the
      // stored position, which moves on only after both.
      h = c.historyPos;
      for (int i = 0; i < n; ++i) {
        const float x = in[2 * i + s];
        // Here kEps goes into the sum, not into the sample as in the shared case, and the new
        // square is a separate addition; merging the two would change the rounding.
        sum += kEps - c.history[h][s];
        sum += x * x;
        c.history[h][s] = x * x;
        h = (h + 1) & wrap;
        levels[2 * i + s] = root(sum) * scale * inv;
      }
      c.squareSum[s] = sum;
    }
    c.historyPos = h;
  }
}

void referenceCompress(synth::Compressor& c, float* buffer, int n) {
  if (c.bits & synth::Compressor::kModeOff) return;
  std::vector<float> levels(2 * n);
  // Levels for the whole block are taken first because the gain loop overwrites buffer in place.
  referenceDetect(c, buffer, n, levels.data());
  for (int s = 0; s < 2; ++s) {
    float g = c.gain[s];
    uint32_t pos = c.lookAheadPos;
    for (int i = 0; i < n; ++i) {
      const float x = buffer[2 * i + s];
      // Reading before writing makes the delay lookAhead + 1 samples: pos runs from 0 to
      // lookAhead, so with lookAhead 0 the single slot still returns the previous sample.
      const float delayed = c.line[pos][s];
      c.line[pos][s] = x * c.inverseThreshold;
      const float level = levels[2 * i + s];
      // Level is relative to the threshold, with 1 meaning exactly at it. For level 3 and ratio
      // 0.5 the target is 1 / (1 + 2 · 0.5) = 0.5.
      const float target = level < 1.0f ? 1.0f : 1.0f / (1.0f + (level - 1.0f) * c.ratio);
      g += (target - g) * (target >= g ? c.release : c.attack);
      buffer[2 * i + s] = delayed * c.outputGain * g;
      if (++pos > c.lookAhead) pos = 0;
    }
    c.gain[s] = g;
    if (s == 1) c.lookAheadPos = pos;
  }
}

// A loud, uneven test signal with silent stretches, so that the gains both
// attack and release and the ε terms matter.
std::vector<float> testSignal(int n, int seed) {
  std::vector<float> x(2 * n);
  for (int i = 0; i < n; ++i) {
    // Integer division gives stretches of 37 frames, one in three silent: with seed 0, frames 0 to
    // 36 are silent and 37 to 110 sound.
    const float on = (i / 37 + seed) % 3 == 0 ? 0.0f : 1.0f;
    x[2 * i] = on * 3.0f * float(std::sin(0.031 * i * (seed + 1)));
    x[2 * i + 1] = on * 0.7f * float(std::cos(0.017 * i + seed)) + 0.2f;
  }
  return x;
}

TEST(ChannelChain, FusedDcAndCompressorMatchTheBlockPasses) {
  auto fused = std::make_unique<synth::Compressor>();
  auto plain = std::make_unique<synth::Compressor>();
  for (float mode : {0.0f, 1.0f, 2.0f}) {
    for (float stereo : {0.0f, 1.0f}) {
      for (float lookAhead : {0.0f, 0.1f, 3.0f}) {
        fused->init();
        plain->init();
        // Mode 0 is off, 1 peak and 2 mean-square, and stereo 1 detects each side on its own. With
        // mode 0 the reference compressor returns at once, yet the fused call must still apply the
        // DC blocker.
        const float p[9] = {mode, stereo, 0, lookAhead, 70, 90, 30, 70, 70};
        fused->set(p);
        plain->set(p);
        synth::StereoDcBlocker fusedDc, plainDc;
        fusedDc.reset();
        plainDc.reset();
        // Ragged run lengths, so that state carries across odd boundaries.
        int seed = 0;
        for (int n : {1, 7, 128, 33, 200, 5}) {
          std::vector<float> a = testSignal(n, seed++), b = a, levels(2 * n);
          fused->renderAfter(fusedDc, 0.99f, a.data(), n);
          plainDc.render(b.data(), n, 0.99f);
          referenceCompress(*plain, b.data(), n);
          for (int i = 0; i < 2 * n; ++i)
            ASSERT_EQ(a[i], b[i]) << "mode " << mode << " stereo " << stereo << " at " << i;
          // The plain entry without a blocker.
          std::vector<float> c = testSignal(n, seed), d = c;
          // These calls go to the same two compressors, so the next renderAfter continues from the
          // state that render left behind.
          fused->render(c.data(), n, levels.data());
          referenceCompress(*plain, d.data(), n);
          for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(c[i], d[i]) << i;
        }
        EXPECT_EQ(fusedDc.side[0].y1, plainDc.side[0].y1);
        EXPECT_EQ(fusedDc.side[1].x1, plainDc.side[1].x1);
      }
    }
  }
}

TEST(ChannelChain, FusedDcAndChorusMatchTheBlockPasses) {
  const synth::RateConstants rates = synth::RateConstants::forRate(44100);
  std::vector<float> lines(4 * 2048);
  // Lengths 0 read what this very run wrote; depth and stereo phase move the
  // two sides apart.
  for (float length : {0.0f, 1.0f, 30.0f, 127.0f}) {
    for (float depth : {0.0f, 20.0f, 128.0f}) {
      synth::ModDelay fused, plain;
      fused.init(&lines[0], &lines[2048], 2048);
      plain.init(&lines[4096], &lines[6144], 2048);
      const float p[7] = {100, 20, length, length + 3, 90, depth, 40};
      fused.set(p, rates);
      plain.set(p, rates);
      synth::StereoDcBlocker fusedDc, plainDc;
      fusedDc.reset();
      plainDc.reset();
      int seed = 0;
      for (int n : {1, 7, 128, 33, 200, 5, 64}) {
        std::vector<float> a = testSignal(n, seed++), b = a;
        fused.renderInPlaceAfter(fusedDc, 0.99f, a.data(), n);
        plainDc.render(b.data(), n, 0.99f);
        plain.renderInPlace(b.data(), n);
        for (int i = 0; i < 2 * n; ++i)
          ASSERT_EQ(a[i], b[i]) << "length " << length << " depth " << depth << " at " << i;
      }
      EXPECT_EQ(fusedDc.side[1].y1, plainDc.side[1].y1);
      // The first 4096 floats are both fused lines, the next 4096 both plain ones, so this also
      // compares samples not read back yet.
      EXPECT_TRUE(std::equal(&lines[0], &lines[4096], &lines[4096]));
    }
  }
}

// The master's DC blocker and cuts as a pass of their own over the block.
struct MasterCuts {
  synth::StereoDcBlocker dc;
  float lowCut, highCut;
  float lc[2] = {0, 0}, hc[2] = {0, 0};

  void render(float* mix, int n) {
    dc.render(mix, n, 0.99f);
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < n; ++i) {
        // The high-pass is the input minus a one-pole low-pass, using its value from before this
        // sample's update.
        const float hp = mix[2 * i + s] - lc[s];
        lc[s] += hp * lowCut;
        // A coefficient of 1 is skipped, not computed: hc + (hp - hc) can round to something other
        // than hp, and hc must stay untouched in the bypass.
        if (highCut != 1.0f) {
          hc[s] += (hp - hc[s]) * highCut;
          mix[2 * i + s] = hc[s];
        } else {
          mix[2 * i + s] = hp;
        }
      }
    }
  }
};

// The master compressor with the DC blocker and cuts in its loop, against
// the cuts' pass followed by the compressor's, with the high cut on and
// bypassed and the compressor on and off.
TEST(ChannelChain, MasterCutsInTheCompressorLoopMatchTheBlockPasses) {
  auto fused = std::make_unique<synth::Compressor>();
  auto plain = std::make_unique<synth::Compressor>();
  for (float mode : {0.0f, 1.0f, 2.0f}) {
    for (float stereo : {0.0f, 1.0f}) {
      for (float highCut : {1.0f, 0.6f}) {
        fused->init();
        plain->init();
        const float p[9] = {mode, stereo, 1, 3, 60, 100, 20, 80, 64};
        fused->set(p);
        plain->set(p);
        MasterCuts cuts{{}, 0.002f, highCut};
        synth::StereoDcBlocker fusedDc;
        fusedDc.reset();
        cuts.dc.reset();
        float lc[2] = {0, 0}, hc[2] = {0, 0};
        int seed = 5;
        for (int n : {1, 128, 33, 200}) {
          std::vector<float> a = testSignal(n, seed++), b = a;
          // The lambda is generic because the two step types differ. A step lives for one run, so
          // its DC, low-cut and high-cut state is copied out afterwards for the next one.
          auto run = [&](auto step) {
            fused->renderAfterStage(step, a.data(), n);
            step.dc.store(fusedDc);
            for (int s = 0; s < 2; ++s) lc[s] = step.lc[s], hc[s] = step.hc[s];
          };
          const synth::StereoDcStep dc(fusedDc, 0.99f);
          if (highCut != 1.0f) {
            run(synth::DcAndCutsStep<true>{dc, 0.002f, highCut, {lc[0], lc[1]}, {hc[0], hc[1]}});
          } else {
            run(synth::DcAndCutsStep<false>{dc, 0.002f, highCut, {lc[0], lc[1]}, {hc[0], hc[1]}});
          }
          cuts.render(b.data(), n);
          referenceCompress(*plain, b.data(), n);
          for (int i = 0; i < 2 * n; ++i)
            ASSERT_EQ(a[i], b[i]) << "mode " << mode << " high cut " << highCut << " at " << i;
        }
        EXPECT_EQ(fusedDc.side[1].y1, cuts.dc.side[1].y1);
        EXPECT_EQ(lc[0], cuts.lc[0]);
        EXPECT_EQ(hc[1], cuts.hc[1]);
      }
    }
  }
}

// Both sides in one loop give each side the levels of its own pass.
TEST(ChannelChain, MeterMatchesOnePassPerSide) {
  synth::LevelMeter meter;
  // The left side starts at 0.25 to check that an earlier level is carried in; the right relies on
  // a new meter starting at 0.
  float expected[2] = {0.25f, 0.0f};
  meter.level[0] = expected[0];
  int seed = 3;
  for (int n : {1, 77, 128}) {
    const std::vector<float> x = testSignal(n, seed++);
    meter.measure(x.data(), n);
    for (int s = 0; s < 2; ++s) {
      // Decay follows the maximum, so even a fresh peak of 1 is stored as kDecay.
      for (int i = 0; i < n; ++i)
        expected[s] = std::max(expected[s], std::fabs(x[2 * i + s])) * synth::LevelMeter::kDecay;
      EXPECT_EQ(meter.level[s], expected[s]) << n;
    }
  }
}

}  // namespace
