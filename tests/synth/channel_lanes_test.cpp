// Channel chains run side by side against each channel's own runChain: the
// same samples bit for bit and the same end state, over consecutive frames of
// ragged lengths, with the AVX2 loops on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sound/lanes/dispatch.h"
#include "sound/synth/channel_lanes.h"
#include "sound/synth/patch_layout.h"
#include "synth_test_util.h"

namespace {

using synth::ChannelState;

const synth::RateConstants kRates = synth::RateConstants::forRate(44100);

// The chain's parameters: compressor, bass boost, order, shaper, chorus.
struct Setting {
  float mode, stereo, autoGain, lookAhead, threshold, ratio, attack, release, outGain;
  float bass, order;
  float shaper[4];
  float chorus[7];  // amount (64 = off), feedback, lengths, rate, depth, stereo phase
};

// Compressor modes: 0 off, 1 peak, 2 mean square; stereo 1 detects each side
// on its own. Look-ahead 0 reads the line's previous sample, 0.1 a few
// samples (shorter than a frame), 128 the longest line. Chorus lengths 0
// and 1 read back what the same frame wrote.
const Setting kSettings[] = {
    {0, 0, 0, 0, 60, 90, 30, 70, 64, 0, 0, {0, 64, 64, 64}, {64, 64, 20, 20, 50, 30, 64}},
    {1, 0, 0, 0, 50, 100, 20, 60, 70, 40, 0, {1, 45, 100, 80}, {100, 20, 30, 33, 90, 20, 40}},
    {2, 0, 0, 3, 40, 128, 10, 90, 64, 0, 1, {4, 64, 70, 0}, {20, 90, 0, 0, 120, 128, 0}},
    {1, 1, 1, 0.1f, 64, 64, 50, 40, 80, 100, 0, {6, 70, 60, 40}, {90, 64, 127, 128, 30, 64, 100}},
    {2, 1, 0, 128, 55, 110, 5, 100, 60, 0, 1, {2, 80, 64, 64}, {110, 40, 1, 0, 64, 0, 64}},
    {2, 1, 1, 0, 30, 128, 64, 64, 64, 20, 0, {0, 64, 64, 64}, {64, 64, 10, 10, 10, 10, 10}},
    {1, 0, 1, 1, 70, 80, 0, 128, 90, 0, 1, {3, 90, 50, 64}, {100, 110, 64, 65, 128, 100, 127}},
    {0, 1, 0, 2, 64, 64, 64, 64, 64, 60, 1, {9, 60, 90, 20}, {64, 64, 64, 64, 64, 64, 64}},
    {2, 0, 1, 0.1f, 45, 100, 40, 20, 70, 0, 0, {4, 64, 120, 0}, {30, 10, 5, 100, 70, 128, 0}},
    {1, 1, 0, 3, 35, 128, 128, 0, 64, 128, 1, {1, 20, 128, 128}, {100, 64, 2, 2, 5, 3, 64}},
    {2, 1, 0, 0.1f, 60, 90, 30, 70, 64, 0, 0, {11, 64, 30, 90}, {64, 64, 0, 0, 0, 0, 0}},
    {1, 0, 0, 128, 20, 128, 60, 60, 64, 10, 0, {0, 64, 64, 64}, {80, 0, 128, 127, 100, 128, 32}},
    {0, 0, 1, 0, 64, 64, 64, 64, 100, 0, 1, {0, 64, 64, 64}, {96, 80, 40, 44, 60, 50, 90}},
    {2, 0, 0, 0, 50, 120, 15, 50, 64, 70, 1, {5, 64, 80, 60}, {64, 64, 30, 30, 30, 30, 30}},
    {1, 1, 1, 1, 40, 100, 25, 75, 64, 0, 0, {4, 64, 10, 0}, {127, 127, 100, 20, 110, 90, 110}},
    {2, 1, 0, 2, 64, 128, 90, 10, 64, 30, 0, {1, 100, 64, 100}, {1, 1, 0, 1, 128, 128, 128}},
};
constexpr int kSettingCount = sizeof kSettings / sizeof kSettings[0];

void apply(ChannelState& c, const Setting& s) {
  float p[patch::kChannelParamCount] = {};
  p[patch::kVolume] = 100;
  p[patch::kEffectOrder] = s.order;
  p[patch::kBassBoost] = s.bass;
  std::memcpy(p + patch::kChannelShaper, s.shaper, sizeof s.shaper);
  std::memcpy(p + patch::kChorus, s.chorus, sizeof s.chorus);
  const float comp[9] = {s.mode,  s.stereo, s.autoGain, s.lookAhead, s.threshold,
                         s.ratio, s.attack, s.release,  s.outGain};
  std::memcpy(p + patch::kCompressor, comp, sizeof comp);
  c.set(p, kRates);
}

// Sixteen channels with their chorus lines.
struct Bank {
  std::unique_ptr<ChannelState[]> channel{new ChannelState[16]()};
  std::vector<float> lines = std::vector<float>(16 * 2 * ChannelState::kChorusLength);

  Bank() {
    for (int k = 0; k < 16; ++k) {
      float* line = &lines[2 * k * ChannelState::kChorusLength];
      channel[k].init(line, line + ChannelState::kChorusLength);
    }
  }
};

// Loud, uneven, with silent stretches and an offset: the gains attack and
// release, the blockers have DC to remove and the ε terms matter.
std::vector<float> signal(int n, int seed) {
  std::vector<float> x(2 * n);
  for (int i = 0; i < n; ++i) {
    const float on = (i / (17 + seed % 23) + seed) % 4 == 0 ? 0.0f : 1.0f;
    x[2 * i] = on * (0.3f + seed % 5) * float(std::sin(0.013 * i * (seed % 7 + 1) + seed));
    x[2 * i + 1] = on * 0.8f * float(std::cos(0.021 * i + seed)) + 0.1f * float(seed % 3);
  }
  return x;
}

// Same bytes, the chorus line pointers aside (each bank has its own lines).
bool sameState(const ChannelState& a, const ChannelState& b) {
  auto copy = std::make_unique<ChannelState>();
  std::memcpy(static_cast<void*>(copy.get()), &b, sizeof b);
  copy->chorus.left = a.chorus.left;
  copy->chorus.right = a.chorus.right;
  return std::memcmp(&a, copy.get(), sizeof a) == 0;
}

using synth::BuildScope;

// Runs the channels of `first` (then, from frame 3 on, of `second`) side by
// side and each through its own runChain, and expects the same samples, end
// states and chorus lines after every frame.
void expectSameAsOwnChains(const std::vector<Setting>& first, const std::vector<Setting>& second,
                           const char* what) {
  const int count = int(first.size());
  Bank batched, single;
  for (int k = 0; k < count; ++k) {
    apply(batched.channel[k], first[k]);
    apply(single.channel[k], first[k]);
  }
  // Long enough after the change for the mean-square history and the
  // longest look-ahead line to wrap.
  const int lengths[] = {128, 77, 280, 1, 128, 280, 280, 280};
  for (int frame = 0; frame < 56; ++frame) {
    const int n = lengths[frame % 8];
    if (frame == 3) {
      // New settings mid-song: detector modes change (and reset), the
      // chorus turns on or off, the order flips.
      for (int k = 0; k < count; ++k) {
        apply(batched.channel[k], second[k]);
        apply(single.channel[k], second[k]);
      }
    }
    std::vector<std::vector<float>> a(count), b(count);
    std::vector<float*> buffers(count);
    std::vector<ChannelState*> channels(count);
    for (int k = 0; k < count; ++k) {
      a[k] = b[k] = signal(n, 31 * frame + k);
      buffers[k] = a[k].data();
      channels[k] = &batched.channel[k];
      single.channel[k].runChain(b[k].data(), n, kRates);
    }
    synth::runChannelChains(channels.data(), buffers.data(), count, n, kRates);
    for (int k = 0; k < count; ++k) {
      ASSERT_EQ(std::memcmp(a[k].data(), b[k].data(), 2 * n * sizeof(float)), 0)
          << what << " frame " << frame << " channel " << k;
      ASSERT_TRUE(sameState(batched.channel[k], single.channel[k]))
          << what << " frame " << frame << " channel " << k;
    }
    ASSERT_EQ(std::memcmp(batched.lines.data(), single.lines.data(),
                          batched.lines.size() * sizeof(float)),
              0)
        << what << " frame " << frame;
  }
}

std::string describe(bool wide, int count) {
  return "wide " + std::to_string(wide) + " count " + std::to_string(count);
}

TEST(ChannelBatch, MatchesEachChannelsOwnChain) {
  for (bool wide : {false, true}) {
    const BuildScope build(wide);
    for (int count : {1, 3, 16}) {
      // Count 3 mixes three detector modes; count 1 steps through a few.
      std::vector<Setting> first, second;
      for (int k = 0; k < count; ++k) {
        const int pick = (k * 5 + count) % kSettingCount;
        first.push_back(kSettings[pick]);
        second.push_back(kSettings[(pick + 7) % kSettingCount]);
      }
      expectSameAsOwnChains(first, second, describe(wide, count).c_str());
    }
  }
}

// Chorus reads close to the slots the same frame writes, where the wide
// chorus takes eight samples of a channel side at once only when none of
// them reads a write of the others (the left delay is 8 × the length
// parameter, the right one slot more), with sweeps from standing still to
// the fastest (close to a slot per sample).
TEST(ChannelBatch, ChorusReadsNearItsOwnWrites) {
  // amount, feedback, left and right length, rate, depth, stereo phase
  const float kChoruses[][7] = {
      {100, 64, 1, 1, 64, 0, 64},    // 8 slots back (the nearest split), and 9
      {100, 90, 0, 0, 64, 0, 64},    // the slot being written, and 1 back
      {90, 40, 1, 1, 100, 2, 30},    // a shallow sweep across 8 and 9 back
      {80, 100, 2, 1, 128, 1, 100},  // fast and shallow
      {100, 64, 0, 1, 128, 5, 64},   // from the slot being written into the block
      {100, 64, 40, 60, 110, 20, 64},  {100, 64, 40, 60, 110, 60, 64},
      {100, 64, 64, 64, 128, 128, 0},  // the fastest, deepest sweep
      {70, 30, 128, 128, 1, 128, 64},  // the longest delays and depth
      {30, 120, 127, 0, 90, 100, 127},
  };
  for (bool wide : {false, true}) {
    const BuildScope build(wide);
    std::vector<Setting> first, second;
    for (const auto& chorus : kChoruses) {
      // No compressor, no boost, a plain shaper; both effect orders.
      Setting s = {0, 0, 0, 0, 64, 64, 64, 64, 64, 0, 0, {0, 64, 64, 64}, {}};
      std::memcpy(s.chorus, chorus, sizeof s.chorus);
      first.push_back(s);
      s.order = 1;
      s.chorus[4] = chorus[4] / 2;
      second.push_back(s);
    }
    expectSameAsOwnChains(first, second, describe(wide, int(first.size())).c_str());
  }
}

}  // namespace
