// Every lane kernel against the scalar form of its module, in the plain and
// in the AVX2 build: the same samples bit for bit and the same state after
// every block, over ragged block lengths. Modes are taken from the
// enumerations' sizes, so that a mode added to a module is covered here or
// this test fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sound/dsp/bass_boost.h"
#include "sound/dsp/compressor.h"
#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/float_mode.h"
#include "sound/dsp/level_meter.h"
#include "sound/dsp/mod_delay.h"
#include "sound/dsp/oscillator_lanes.h"
#include "sound/dsp/reverb.h"
#include "sound/lanes/dispatch.h"
#include "sound/lanes/rows.h"
#include "sound/synth/channel_lanes.h"
#include "sound/synth/patch_layout.h"
#include "sound/synth/voice.h"
#include "sound/synth/voice_lanes.h"

namespace {

using synth::ChannelState;
using synth::Compressor;
using synth::ModDelay;
using synth::StereoDcBlocker;

const synth::RateConstants kRates = synth::RateConstants::forRate(44100);

// The kernels' rows, as the synth holds them.
synth::LaneScratch& scratch() {
  static synth::LaneScratch rows;
  return rows;
}

template <class T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameFloats(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Loud, uneven, with silent stretches and an offset: gains attack and
// release, blockers have DC to remove and the ε terms matter.
std::vector<float> stereoSignal(int n, int seed) {
  std::vector<float> x(2 * n);
  for (int i = 0; i < n; ++i) {
    const float on = (i / (17 + seed % 23) + seed) % 4 == 0 ? 0.0f : 1.0f;
    x[2 * i] = on * (0.3f + seed % 5) * float(std::sin(0.013 * i * (seed % 7 + 1) + seed));
    x[2 * i + 1] = on * 0.8f * float(std::cos(0.021 * i + seed)) + 0.1f * float(seed % 3);
  }
  return x;
}

// Block lengths at and around the lane widths, odd ones and the longest.
const int kLengths[] = {128, 77, 280, 1, 8, 129, 7, 280};

// ---- voice chain ----

// Voice k: the filter modes of both slots run through every pair as k goes
// through kFilterModeCount² voices, with every routing (and one value past
// them, which plays as single) and every shaper mode.
synth::Voice makeVoice(int k) {
  using namespace synth;
  patch::PatchBuilder p;
  p.set("pan", uint8_t(k * 37 % 129)).set("routing", uint8_t(k % (kRouteCount + 1)));
  p.set("balance", uint8_t(k * 23 % 129));
  p.set("filter1.mode", uint8_t(k % kFilterModeCount));
  p.set("filter1.cutoff", uint8_t(30 + k * 7 % 90)).set("filter1.resonance", uint8_t(k * 11 % 120));
  p.set("filter2.mode", uint8_t(k / kFilterModeCount % kFilterModeCount));
  p.set("filter2.cutoff", uint8_t(20 + k * 13 % 100))
      .set("filter2.resonance", uint8_t(k * 5 % 110));
  p.set("shaper.mode", uint8_t(k * 5 % kShaperModeCount))
      .set("shaper.inputGain", uint8_t(30 + k % 40));
  p.set("shaper.param1", uint8_t(40 + k * 9 % 88)).set("shaper.param2", uint8_t(k * 17 % 128));
  const std::vector<uint8_t> bytes = p.bytes();
  float params[patch::kVoiceParamCount];
  for (int i = 0; i < patch::kVoiceParamCount; ++i) params[i] = bytes[i];
  Voice v;
  v.initialise(7);
  v.note = 48 + k % 24;
  v.set(params, kRates);
  v.amplitude = 0.1f + 0.01f * float(k % 9);
  v.amplitudeStep = 0.0005f * float(k % 5) - 0.001f;
  v.filters[0].low = 0.01f * float(k % 3);  // carry some state in
  v.filters[1].s[4] = -0.02f * float(k % 4);
  return v;
}

int voiceModeCount() {
  return synth::kFilterModeCount * synth::kFilterModeCount;
}

// What the oscillators might have summed: partials and an offset per voice.
std::vector<float> oscillatorSum(int k, int frame, int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    const double t = double(frame * n + i);
    x[i] = float(0.5 * std::sin(0.01 * (k + 1) * t) + 0.3 * std::sin(0.37 * t + k) + 0.05 * k);
  }
  return x;
}

bool sameVoiceState(const synth::Voice& a, const synth::Voice& b) {
  for (int f = 0; f < 2; ++f) {
    if (!sameBytes(a.filters[f].low, b.filters[f].low) ||
        !sameBytes(a.filters[f].band, b.filters[f].band) ||
        !sameBytes(a.filters[f].s, b.filters[f].s))
      return false;
  }
  const synth::Shaper &x = a.shaper, &y = b.shaper;
  return sameBytes(x.counter, y.counter) && sameBytes(x.held, y.held) &&
         sameBytes(x.filters[0].low, y.filters[0].low) &&
         sameBytes(x.filters[0].band, y.filters[0].band) &&
         sameBytes(x.filters[0].s, y.filters[0].s) && sameBytes(a.dc, b.dc) &&
         sameBytes(a.amplitude, b.amplitude);
}

// Three frames of the voices through the chain and through the scalar
// render one voice after another.
void expectChainMatchesScalar(std::vector<synth::Voice> voices, int n) {
  const int count = int(voices.size());
  std::vector<synth::Voice> single = voices;
  std::vector<float> chained(2 * n), reference(2 * n);
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::vector<float>> left(count), right(count, std::vector<float>(n));
    std::vector<synth::VoiceChainJob> jobs(count);
    std::vector<const float*> l(count), r(count);
    for (int k = 0; k < count; ++k) {
      left[k] = oscillatorSum(k, frame, n);
      std::vector<float> buffer = left[k], second(n);
      const synth::VoiceBuffers b{buffer.data(), second.data(), nullptr, nullptr};
      single[k].renderAfterOscillators(reference.data(), n, b, kRates);
      jobs[k] = {&voices[k], left[k].data(), left[k].data(), right[k].data()};
      l[k] = left[k].data(), r[k] = right[k].data();
    }
    synth::renderVoiceChains(jobs.data(), count, n, kRates.dcCoefficient, scratch());
    synth::sumVoiceOutputs(chained.data(), l.data(), r.data(), count, n);
    ASSERT_TRUE(sameFloats(chained, reference))
        << count << " voices, n " << n << ", frame " << frame;
    for (int k = 0; k < count; ++k)
      ASSERT_TRUE(sameVoiceState(voices[k], single[k])) << "voice " << k << ", frame " << frame;
  }
}

std::vector<synth::Voice> makeVoices(int first, int count) {
  std::vector<synth::Voice> v;
  for (int k = first; k < first + count; ++k) v.push_back(makeVoice(k));
  return v;
}

void checkVoiceChain() {
  // Every mode pair, in chains of up to 64 voices.
  for (int first = 0; first < voiceModeCount(); first += synth::kMaxChainVoices) {
    const int count = std::min(synth::kMaxChainVoices, voiceModeCount() - first);
    for (int n : {77, 128, 280}) expectChainMatchesScalar(makeVoices(first, count), n);
  }
  // Ragged lane groups.
  for (int count : {1, 7, 37}) expectChainMatchesScalar(makeVoices(count, count), 128);
  // Lanes that share one state-variable mode take the loop made for that
  // mode, here next to the ladder's loop.
  for (int mode = synth::kFilterLowPass; mode <= synth::kFilterAll; ++mode) {
    std::vector<synth::Voice> voices = makeVoices(0, 20);
    for (size_t k = 0; k < voices.size(); ++k) {
      voices[k].filters[0].set(k % 3 ? float(mode) : 6.0f, 50, 40, kRates);
      voices[k].routing = synth::kRouteSingle;
    }
    expectChainMatchesScalar(voices, 128);
  }
}

// Straight into channel buffers: up to eight voices per channel in channel
// slots, every mode mixed; each channel's buffer is what adding its voices
// one after another into a cleared buffer gives, and the buffers of silent
// channels keep what they held.
void checkVoiceChainToChannels() {
  // Two to three voices on every channel; channels of one to eight voices,
  // the larger ones in pairs of slots.
  std::vector<int> spread(45), crowded;
  for (int k = 0; k < 45; ++k) spread[k] = (k * 7 + k / 16) % 16;
  const int sizes[] = {8, 5, 3, 6, 1, 7, 2};
  for (int c = 0; c < 7; ++c) crowded.insert(crowded.end(), sizes[c], c);
  for (const std::vector<int>& channel : {spread, crowded}) {
    for (int n : {77, 128}) {
      const int count = int(channel.size());
      std::vector<synth::Voice> lanes = makeVoices(0, count), single = lanes;
      std::vector<std::vector<float>> chained(16, std::vector<float>(2 * n, 9.0f));
      for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::vector<float>> reference(16, std::vector<float>(2 * n, 0.0f));
        std::vector<std::vector<float>> in(count);
        std::vector<synth::VoiceChainJob> jobs(count);
        for (int k = 0; k < count; ++k) {
          in[k] = oscillatorSum(k, frame, n);
          std::vector<float> buffer = in[k], second(n);
          const synth::VoiceBuffers b{buffer.data(), second.data(), nullptr, nullptr};
          single[k].renderAfterOscillators(reference[channel[k]].data(), n, b, kRates);
          jobs[k] = {&lanes[k], in[k].data(), nullptr, nullptr};
        }
        std::vector<float*> buffers(16);
        for (int c = 0; c < 16; ++c) buffers[c] = chained[c].data();
        ASSERT_TRUE(synth::renderVoiceChainsToChannels(jobs.data(), channel.data(), count, n,
                                                       kRates.dcCoefficient, buffers.data(),
                                                       scratch()));
        for (int c = 0; c < 16; ++c) {
          const bool used = std::count(channel.begin(), channel.end(), c) > 0;
          const std::vector<float>& want = used ? reference[c] : std::vector<float>(2 * n, 9.0f);
          ASSERT_TRUE(sameFloats(chained[c], want)) << "channel " << c << ", n " << n;
        }
        for (int k = 0; k < count; ++k) ASSERT_TRUE(sameVoiceState(lanes[k], single[k])) << k;
      }
    }
  }
  // Nine voices on one channel, or more channels of five than the slots
  // hold, leave everything untouched.
  std::vector<synth::Voice> lanes = makeVoices(0, 45);
  std::vector<float> buffer(256);
  const synth::Voice before = lanes[0];
  std::vector<int> nine(9, 3), wide(45);
  for (int k = 0; k < 45; ++k) wide[k] = k / 5;  // nine channels of five
  for (const std::vector<int>& channel : {nine, wide}) {
    std::vector<synth::VoiceChainJob> jobs(
        channel.size(), synth::VoiceChainJob{&lanes[0], buffer.data(), nullptr, nullptr});
    std::vector<float*> buffers(16, nullptr);
    EXPECT_FALSE(synth::renderVoiceChainsToChannels(jobs.data(), channel.data(),
                                                    int(channel.size()), 128, kRates.dcCoefficient,
                                                    buffers.data(), scratch()));
    EXPECT_TRUE(sameVoiceState(lanes[0], before));
  }
}

// ---- channel chain and its stages ----

// The chain's parameters: compressor, bass boost, order, shaper, chorus.
struct Setting {
  float mode, stereo, autoGain, lookAhead, threshold, ratio, attack, release, outGain;
  float bass, order;
  float shaper[4];
  float chorus[7];  // amount (64 = off), feedback, lengths, rate, depth, stereo phase
};

// Look-ahead 0 reads the line's previous sample, 0.1 a few samples (shorter
// than a frame), 128 the longest line. Chorus lengths 0 and 1 read back what
// the same frame wrote.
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

// The mode and stereo parameters that give the compressor mode bits.
void compressorModeParams(uint32_t bits, float& mode, float& stereo) {
  mode = float((bits & 5) + 1);
  stereo = float((bits >> 1) & 1);
}

// Setting k: the edge values of kSettings, with the compressor modes and the
// shaper modes running through all of theirs as k goes on.
Setting setting(int k) {
  Setting s = kSettings[k % kSettingCount];
  compressorModeParams(uint32_t(k) % Compressor::kModeCount, s.mode, s.stereo);
  s.shaper[0] = float(k * 5 % synth::kShaperModeCount);
  return s;
}
int settingCount() {
  return std::max<int>(kSettingCount,
                       std::max<int>(Compressor::kModeCount, synth::kShaperModeCount));
}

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

// Channels with their chorus lines.
struct Bank {
  int count;
  std::unique_ptr<ChannelState[]> channel;
  std::vector<float> lines;

  explicit Bank(int n)
      : count(n),
        channel(new ChannelState[n]()),
        lines(size_t(n) * 2 * ChannelState::kChorusLength) {
    for (int k = 0; k < n; ++k) {
      float* line = &lines[2 * k * ChannelState::kChorusLength];
      channel[k].init(line, line + ChannelState::kChorusLength);
    }
  }
};

// Same bytes, the chorus line pointers aside (each bank has its own lines).
bool sameChannelState(const ChannelState& a, const ChannelState& b) {
  auto copy = std::make_unique<ChannelState>();
  std::memcpy(static_cast<void*>(copy.get()), &b, sizeof b);
  copy->chorus.left = a.chorus.left;
  copy->chorus.right = a.chorus.right;
  return std::memcmp(&a, copy.get(), sizeof a) == 0;
}

// Runs `lanes` on the channels of one bank and `scalar` on each channel of
// the other, over frames of ragged lengths with new settings from frame 3
// on, and expects the same samples, states and lines after every frame.
template <class Lanes, class Scalar>
void expectSameAsScalar(const std::vector<Setting>& first, const std::vector<Setting>& second,
                        Lanes lanes, Scalar scalar, const std::string& what) {
  const int count = int(first.size());
  Bank batched(count), single(count);
  for (int k = 0; k < count; ++k)
    apply(batched.channel[k], first[k]), apply(single.channel[k], first[k]);
  // Long enough after the change for the mean-square history and the
  // longest look-ahead line to wrap.
  for (int frame = 0; frame < 56; ++frame) {
    const int n = kLengths[frame % 8];
    if (frame == 3) {
      for (int k = 0; k < count; ++k)
        apply(batched.channel[k], second[k]), apply(single.channel[k], second[k]);
    }
    std::vector<std::vector<float>> a(count), b(count);
    std::vector<float*> buffers(count);
    std::vector<ChannelState*> channels(count);
    for (int k = 0; k < count; ++k) {
      a[k] = b[k] = stereoSignal(n, 31 * frame + k);
      buffers[k] = a[k].data();
      channels[k] = &batched.channel[k];
      scalar(single.channel[k], b[k].data(), n);
    }
    lanes(channels.data(), buffers.data(), count, n);
    for (int k = 0; k < count; ++k) {
      ASSERT_TRUE(sameFloats(a[k], b[k])) << what << " frame " << frame << " channel " << k;
      ASSERT_TRUE(sameChannelState(batched.channel[k], single.channel[k]))
          << what << " frame " << frame << " channel " << k;
    }
    ASSERT_TRUE(sameFloats(batched.lines, single.lines)) << what << " frame " << frame;
  }
}

void checkChannelChain() {
  auto lanes = [](ChannelState** ch, float** buffers, int count, int n) {
    synth::runChannelChains(ch, buffers, count, n, kRates, scratch());
  };
  auto scalar = [](ChannelState& c, float* buffer, int n) { c.runChain(buffer, n, kRates); };
  // One channel alone, groups of three that mix modes, all sixteen.
  const int total = std::max(settingCount(), 16);
  for (int count : {1, 3, 16}) {
    for (int start = 0; start < total; start += count) {
      std::vector<Setting> first, second;
      for (int k = start; k < std::min(total, start + count); ++k) {
        first.push_back(setting(k));
        second.push_back(setting(k + 7));
      }
      expectSameAsScalar(first, second, lanes, scalar,
                         "count " + std::to_string(count) + " from " + std::to_string(start));
    }
  }
  // Chains of their two blockers alone (compressor, bass boost, chorus and
  // shaper off) run in a pass of their own, among channels that do not and
  // across settings that turn them into one another.
  Setting plain = kSettings[0];
  compressorModeParams(Compressor::kModeOff, plain.mode, plain.stereo);
  std::vector<Setting> first, second;
  for (int k = 0; k < 7; ++k) {
    first.push_back(k % 2 ? setting(k) : plain);
    second.push_back(k % 3 ? plain : setting(k + 7));
  }
  expectSameAsScalar(first, second, lanes, scalar, "blockers only");
}

// Groups of every compressor mode, all channels of a group in one mode.
void checkCompressor() {
  for (uint32_t bits = 0; bits < Compressor::kModeCount; ++bits) {
    for (int used = 1; used <= synth::kMaxGroupChannels; used += 3) {
      std::vector<Setting> first, second;
      for (int k = 0; k < used; ++k) {
        first.push_back(kSettings[(5 * k + int(bits)) % kSettingCount]);
        second.push_back(kSettings[(5 * k + int(bits) + 3) % kSettingCount]);
        compressorModeParams(bits, first.back().mode, first.back().stereo);
        compressorModeParams(bits, second.back().mode, second.back().stereo);
      }
      expectSameAsScalar(
          first, second,
          [](ChannelState** ch, float** buffers, int count, int n) {
            Compressor* comp[synth::kMaxGroupChannels];
            StereoDcBlocker* dc[synth::kMaxGroupChannels];
            for (int k = 0; k < count; ++k) comp[k] = &ch[k]->compressor, dc[k] = &ch[k]->inputDc;
            synth::compressorLanes(comp, dc, buffers, count, n, kRates.dcCoefficient, scratch());
          },
          [](ChannelState& c, float* buffer, int n) {
            c.compressor.renderAfter(c.inputDc, kRates.dcCoefficient, buffer, n);
          },
          "mode bits " + std::to_string(bits) + " channels " + std::to_string(used));
    }
  }
}

// Chorus reads close to the slots the same frame writes, where the wide
// chorus takes eight samples of a side at once only when none of them reads
// a write of the others (the left delay is 8 × the length parameter, the
// right one slot more), with sweeps from standing still to the fastest.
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

void checkChorus() {
  for (bool blocker : {false, true}) {
    std::vector<Setting> first, second;
    for (const auto& chorus : kChoruses) {
      Setting s = {0, 0, 0, 0, 64, 64, 64, 64, 64, 0, 0, {0, 64, 64, 64}, {}};
      std::memcpy(s.chorus, chorus, sizeof s.chorus);
      first.push_back(s);
      s.chorus[4] = chorus[4] / 2;
      second.push_back(s);
    }
    for (size_t group = 0; group < first.size(); group += synth::kMaxGroupChannels) {
      const size_t end = std::min(first.size(), group + synth::kMaxGroupChannels);
      expectSameAsScalar(
          std::vector<Setting>(first.begin() + group, first.begin() + end),
          std::vector<Setting>(second.begin() + group, second.begin() + end),
          [blocker](ChannelState** ch, float** buffers, int count, int n) {
            ModDelay* delays[synth::kMaxGroupChannels];
            StereoDcBlocker* dc[synth::kMaxGroupChannels];
            for (int k = 0; k < count; ++k) delays[k] = &ch[k]->chorus, dc[k] = &ch[k]->shaperDc;
            synth::chorusLanes(delays, blocker ? dc : nullptr, buffers, count, n,
                               kRates.dcCoefficient, scratch());
          },
          [blocker](ChannelState& c, float* buffer, int n) {
            if (blocker) {
              c.chorus.renderInPlaceAfter(c.shaperDc, kRates.dcCoefficient, buffer, n);
            } else {
              c.chorus.renderInPlace(buffer, n);
            }
          },
          "chorus group " + std::to_string(group) + " blocker " + std::to_string(blocker));
    }
  }
}

void checkBassBoostAndDcBlockers() {
  std::vector<Setting> first, second;
  for (int k = 0; k < synth::kMaxGroupChannels - 1; ++k) {
    first.push_back(kSettings[k]), second.push_back(kSettings[k + 5]);
    first.back().bass = float(20 + 30 * k), second.back().bass = float(128 - 20 * k);
  }
  expectSameAsScalar(
      first, second,
      [](ChannelState** ch, float** buffers, int count, int n) {
        synth::BassBoost* bb[synth::kMaxGroupChannels];
        for (int k = 0; k < count; ++k) bb[k] = &ch[k]->bassBoost;
        synth::bassBoostLanes(bb, buffers, count, n, scratch());
      },
      [](ChannelState& c, float* buffer, int n) { c.bassBoost.render(buffer, n); }, "bass boost");
  expectSameAsScalar(
      first, second,
      [](ChannelState** ch, float** buffers, int count, int n) {
        StereoDcBlocker* dc[synth::kMaxGroupChannels];
        for (int k = 0; k < count; ++k) dc[k] = &ch[k]->shaperDc;
        synth::dcBlockerLanes(dc, buffers, count, n, kRates.dcCoefficient, scratch());
      },
      [](ChannelState& c, float* buffer, int n) {
        c.shaperDc.render(buffer, n, kRates.dcCoefficient);
      },
      "dc blockers");
}

// ---- master effects ----

// Sends with loud stretches, silence (so that tails underflow and the reverb
// clears itself) and ragged frame lengths, under the render's float mode
// and without it. Times just above 0 leave comb gains so small that their
// products underflow.
void checkReverbCombs() {
  const float kParams[][4] = {
      {100, 128, 0, 128}, {0, 64, 64, 100},    {128, 0, 128, 64}, {40, 100, 20, 128},
      {10, 30, 5, 1},     {0.3f, 64, 10, 128}, {0.5f, 20, 0, 90},
  };
  static synth::Reverb lanes, scalar;
  for (bool flush : {false, true}) {
    for (const auto& p : kParams) {
      lanes.clear(), scalar.clear();
      lanes.set(p, kRates), scalar.set(p, kRates);
      for (int frame = 0; frame < 120; ++frame) {
        const int n = kLengths[frame % 8];
        std::vector<float> send(n), a(2 * n), b(2 * n);
        for (int i = 0; i < n; ++i) {
          const bool on = (frame / 20) % 2 == 0;
          send[i] = on ? float(std::sin(0.37 * (frame * 280 + i)) * (1 + frame % 3)) : 0.0f;
          a[2 * i] = b[2 * i] = 0.25f * float(i % 5);
          a[2 * i + 1] = b[2 * i + 1] = -0.5f;
        }
        {
          std::unique_ptr<synth::FloatModeGuard> mode(flush ? new synth::FloatModeGuard : nullptr);
          lanes.render(send.data(), a.data(), n, scratch());
          scalar.renderScalar(send.data(), b.data(), n);
        }
        ASSERT_TRUE(sameFloats(a, b))
            << "flush " << flush << " time " << p[0] << " frame " << frame;
        ASSERT_TRUE(sameBytes(lanes.sides, scalar.sides))
            << "flush " << flush << " time " << p[0] << " frame " << frame;
      }
    }
  }
}

// Lengths whose reads reach this very block's writes (0, 0.02 = 5 samples)
// or not, sweeps slow enough for the blocks' two loads and fast enough to
// need gathers, writes and reads across the line's end.
void checkGlobalDelay() {
  struct Case {
    float params[7];  // amount, feedback, lengths, rate, depth, stereo phase
    uint32_t writePos;
  };
  const Case cases[] = {
      {{100, 90, 2, 3, 40, 60, 80}, 0},
      {{30, 20, 0, 0, 60, 0, 64}, 100},
      {{128, 100, 0.02f, 0.03f, 20, 10, 0}, 32700},
      {{90, 64, 128, 127, 128, 128, 127}, 32760},
      {{110, 10, 1, 0.5f, 100, 30, 32}, 32000},
  };
  static float lines[4][32768];
  for (const Case& c : cases) {
    ModDelay blocks, scalar;
    blocks.init(lines[0], lines[1], 32768);
    scalar.init(lines[2], lines[3], 32768);
    blocks.set(c.params, kRates), scalar.set(c.params, kRates);
    blocks.writePos = scalar.writePos = c.writePos;
    for (int frame = 0; frame < 16; ++frame) {
      const int n = kLengths[frame % 8];
      std::vector<float> send(n), mix(2 * n);
      for (int i = 0; i < n; ++i) {
        send[i] = float(std::sin(0.05 * (i + n))) * (i % 50 < 30 ? 1.0f : 0.0f);
        mix[2 * i] = 0.25f, mix[2 * i + 1] = -0.5f;
      }
      std::vector<float> expected = mix;
      blocks.renderSend(send.data(), mix.data(), n);
      scalar.renderSendScalar(send.data(), expected.data(), n);
      ASSERT_TRUE(sameFloats(mix, expected)) << "lengths " << c.params[2] << " frame " << frame;
    }
    EXPECT_EQ(blocks.writePos, scalar.writePos);
    EXPECT_EQ(blocks.phase, scalar.phase);
    EXPECT_EQ(0, std::memcmp(lines[0], lines[2], sizeof lines[0] * 2));
  }
}

// ---- voice oscillators and meters ----

// A ragged lane group, ring and add lanes mixed, over several blocks.
void checkNoise() {
  const int count = 19;
  std::vector<synth::Oscillator> batched(count), single(count);
  for (int j = 0; j < count; ++j) {
    batched[j].reset(1 + j % 3);
    batched[j].note = float(30 + 3 * j);
    const float p[6] = {
        synth::kOscNoise, float(j % 3 == 1), float(50 + j), 64, float(7 * j % 129), 100};
    batched[j].set(p, kRates);
    single[j] = batched[j];
  }
  for (int block = 0; block < 8; ++block) {
    const int n = kLengths[block];
    std::vector<std::vector<float>> a(count), b(count);
    std::vector<synth::NoiseJob> jobs(count);
    for (int j = 0; j < count; ++j) {
      a[j].assign(n, 0.0f);
      for (int i = 0; i < n; ++i) a[j][i] = 0.01f * float((i * 7 + j) % 13) - 0.06f;
      b[j] = a[j];
      jobs[j] = synth::NoiseJob{&batched[j], a[j].data()};
    }
    synth::renderNoiseJobs(jobs.data(), count, n, scratch());
    for (int j = 0; j < count; ++j) {
      single[j].render(b[j].data(), n, nullptr, nullptr);
      ASSERT_TRUE(sameFloats(a[j], b[j])) << "block " << block << " oscillator " << j;
      ASSERT_EQ(batched[j].seed, single[j].seed);
      ASSERT_EQ(batched[j].phase, single[j].phase);
      ASSERT_TRUE(sameBytes(batched[j].noiseBand, single[j].noiseBand));
      ASSERT_TRUE(sameBytes(batched[j].noiseLow, single[j].noiseLow));
    }
  }
}

// Meter counts that fill one lane group, leave a ragged one and need two.
void checkMeters() {
  for (int count : {1, 5, 17, 33}) {
    for (int n : kLengths) {
      std::vector<synth::LevelMeter> together(count), alone(count);
      std::vector<std::vector<float>> buffers(count, std::vector<float>(2 * n));
      std::vector<synth::LevelMeter*> meters(count);
      std::vector<const float*> inputs(count);
      for (int k = 0; k < count; ++k) {
        together[k].level[0] = 0.05f * float(k % 4);
        together[k].level[1] = 0.3f;
        alone[k] = together[k];
        for (int i = 0; i < 2 * n; ++i)
          buffers[k][i] = 0.4f * float(std::sin(0.01 * (k + 1) * i)) * (i % 3 == 0 ? -1 : 1);
        meters[k] = &together[k];
        inputs[k] = buffers[k].data();
      }
      synth::measureLevels(meters.data(), inputs.data(), count, n, scratch());
      for (int k = 0; k < count; ++k) {
        alone[k].measure(buffers[k].data(), n);
        ASSERT_TRUE(sameBytes(together[k].level, alone[k].level)) << count << " meters, n " << n;
      }
    }
  }
}

struct Kernel {
  const char* name;
  void (*check)();
};

const Kernel kKernels[] = {
    {"VoiceChain", checkVoiceChain},
    {"VoiceChainIntoChannels", checkVoiceChainToChannels},
    {"ChannelChain", checkChannelChain},
    {"Compressor", checkCompressor},
    {"Chorus", checkChorus},
    {"BassBoostAndDcBlockers", checkBassBoostAndDcBlockers},
    {"ReverbCombs", checkReverbCombs},
    {"GlobalDelay", checkGlobalDelay},
    {"Noise", checkNoise},
    {"LevelMeters", checkMeters},
};
constexpr int kKernelCount = sizeof kKernels / sizeof kKernels[0];

class LaneKernel : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(LaneKernel, MatchesTheScalarFormBitForBit) {
  const Kernel& kernel = kKernels[std::get<0>(GetParam())];
  const bool wide = std::get<1>(GetParam());
  const synth::BuildScope build(wide);
  if (wide && !synth::wideVectorsEnabled()) GTEST_SKIP() << "no AVX2 on this processor";
  kernel.check();
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, LaneKernel,
                         ::testing::Combine(::testing::Range(0, kKernelCount), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LaneKernel::ParamType>& info) {
                           return std::string(kKernels[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "Wide" : "Plain");
                         });

}  // namespace
