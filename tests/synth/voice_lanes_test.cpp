// The voice chain in lanes against Voice's own scalar render, one voice after
// another: every filter mode in both slots, every routing, every shaper mode,
// lane groups with mixed modes, ragged counts and block lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/dsp/oscillator_lanes.h"
#include "sound/lanes/dispatch.h"
#include "sound/lanes/rows.h"
#include "sound/synth/patch_layout.h"
#include "sound/synth/voice.h"
#include "sound/synth/voice_lanes.h"
#include "synth_test_util.h"

namespace {

const synth::RateConstants kRates = synth::RateConstants::forRate(44100);

// Voice k of a set: the modes cycle at different strides so that neighbouring
// lanes differ, and the ladder and state-variable lanes mix.
synth::Voice makeVoice(int k) {
  patch::PatchBuilder p;
  p.set("pan", uint8_t(k * 37 % 129)).set("routing", uint8_t(k % 4));
  p.set("balance", uint8_t(k * 23 % 129));
  p.set("filter1.mode", uint8_t(k % 8)).set("filter1.cutoff", uint8_t(30 + k * 7 % 90));
  p.set("filter1.resonance", uint8_t(k * 11 % 120));
  p.set("filter2.mode", uint8_t(k * 3 % 8)).set("filter2.cutoff", uint8_t(20 + k * 13 % 100));
  p.set("filter2.resonance", uint8_t(k * 5 % 110));
  p.set("shaper.mode", uint8_t(k * 5 % 13)).set("shaper.inputGain", uint8_t(30 + k % 40));
  p.set("shaper.param1", uint8_t(40 + k * 9 % 88)).set("shaper.param2", uint8_t(k * 17 % 128));
  const std::vector<uint8_t> bytes = p.bytes();
  float params[patch::kVoiceParamCount];
  for (int i = 0; i < patch::kVoiceParamCount; ++i) params[i] = bytes[i];
  synth::Voice v;
  v.initialise(7);
  v.note = 48 + k % 24;
  v.set(params, kRates);
  v.amplitude = 0.1f + 0.01f * float(k % 9);
  v.amplitudeStep = 0.0005f * float(k % 5) - 0.001f;
  v.filters[0].low = 0.01f * float(k % 3);  // carry some state in
  v.filters[1].s[4] = -0.02f * float(k % 4);
  return v;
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

bool sameState(const synth::Voice& a, const synth::Voice& b) {
  auto same = [](const void* x, const void* y, size_t size) { return !std::memcmp(x, y, size); };
  for (int f = 0; f < 2; ++f) {
    if (!same(&a.filters[f].low, &b.filters[f].low, sizeof(float)) ||
        !same(&a.filters[f].band, &b.filters[f].band, sizeof(float)) ||
        !same(a.filters[f].s, b.filters[f].s, sizeof a.filters[f].s))
      return false;
  }
  const synth::Shaper &x = a.shaper, &y = b.shaper;
  return same(&x.counter, &y.counter, sizeof x.counter) && same(x.held, y.held, sizeof x.held) &&
         same(&x.filters[0].low, &y.filters[0].low, sizeof(float)) &&
         same(&x.filters[0].band, &y.filters[0].band, sizeof(float)) &&
         same(x.filters[0].s, y.filters[0].s, sizeof x.filters[0].s) &&
         same(&a.dc, &b.dc, sizeof a.dc) && same(&a.amplitude, &b.amplitude, sizeof(float));
}

// Three frames of the voices through the chain and through the scalar
// render: the same channel sum bit for bit and the same voice states.
void expectChainMatchesScalar(const std::vector<synth::Voice>& voices, int n) {
  const int count = int(voices.size());
  std::vector<synth::Voice> lanes = voices, single = voices;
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
      jobs[k] = {&lanes[k], left[k].data(), left[k].data(), right[k].data()};
      l[k] = left[k].data(), r[k] = right[k].data();
    }
    synth::renderVoiceChains(jobs.data(), count, n, kRates.dcCoefficient);
    synth::sumVoiceOutputs(chained.data(), l.data(), r.data(), count, n);
    ASSERT_EQ(0, std::memcmp(chained.data(), reference.data(), sizeof(float) * 2 * n))
        << count << " voices, n " << n << ", frame " << frame;
    for (int k = 0; k < count; ++k) {
      ASSERT_TRUE(sameState(lanes[k], single[k])) << "voice " << k << ", frame " << frame;
    }
  }
}

std::vector<synth::Voice> makeVoices(int count) {
  std::vector<synth::Voice> v;
  for (int k = 0; k < count; ++k) v.push_back(makeVoice(k));
  return v;
}

TEST(VoiceChain, MatchesTheScalarVoiceRenderWithEveryModeMixed) {
  for (bool wide : {true, false}) {
    const synth::BuildScope build(wide);
    for (int count : {1, 7, 37, 64}) {
      for (int n : {77, 128, 280}) expectChainMatchesScalar(makeVoices(count), n);
    }
  }
}

// Lanes that share one state-variable mode take the loop made for that mode,
// here next to the ladder's loop.
TEST(VoiceChain, MatchesTheScalarVoiceRenderWithOneStateVariableMode) {
  std::vector<synth::Voice> voices = makeVoices(20);
  for (size_t k = 0; k < voices.size(); ++k) {
    voices[k].filters[0].set(k % 3 ? 1.0f : 6.0f, 50, 40, kRates);
    voices[k].routing = synth::kRouteSingle;
  }
  expectChainMatchesScalar(voices, 128);
}

// Straight into channel buffers: voices of up to four per channel in channel
// slots, every mode mixed; each channel's buffer is what adding its voices
// one after another into a cleared buffer gives. A fifth voice on one
// channel leaves everything untouched.
TEST(VoiceChain, SumsIntoChannelBuffersAsOneVoiceAfterAnother) {
  for (bool wide : {true, false}) {
    const synth::BuildScope build(wide);
    for (int n : {77, 128}) {
      const int count = 45;
      std::vector<synth::Voice> lanes = makeVoices(count), single = lanes;
      std::vector<int> channel(count);
      for (int k = 0; k < count; ++k) channel[k] = (k * 7 + k / 16) % 16;  // 2-3 each, spread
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
                                                       kRates.dcCoefficient, buffers.data()));
        for (int c = 0; c < 16; ++c) {
          ASSERT_EQ(0, std::memcmp(chained[c].data(), reference[c].data(), sizeof(float) * 2 * n))
              << "channel " << c << ", n " << n << ", frame " << frame << ", wide " << wide;
        }
        for (int k = 0; k < count; ++k) ASSERT_TRUE(sameState(lanes[k], single[k])) << k;
      }
      std::vector<int> crowded(5, 3);
      std::vector<synth::VoiceChainJob> five(
          5, synth::VoiceChainJob{&lanes[0], chained[0].data(), nullptr, nullptr});
      std::vector<float*> buffers(16, nullptr);
      const synth::Voice before = lanes[0];
      EXPECT_FALSE(synth::renderVoiceChainsToChannels(five.data(), crowded.data(), 5, n,
                                                      kRates.dcCoefficient, buffers.data()));
      EXPECT_TRUE(sameState(lanes[0], before));
    }
  }
}

}  // namespace
