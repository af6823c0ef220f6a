// The synth's control-frame loop: modulation and ticks for every voice and
// channel, then the voices, channel chains and the master stage over one
// frame, served to callers in whatever run lengths they ask for.
#include <algorithm>
#include <cstring>

#include "sound/dsp/float_mode.h"
#include "sound/dsp/oscillator_lanes.h"
#include "sound/lanes/rows.h"
#include "sound/synth/channel_lanes.h"
#include "sound/synth/synth.h"
#include "sound/synth/voice_lanes.h"

using namespace synth;

void Synth::render(float* out, int frames, float* right, bool mix) {
  FloatModeGuard floatMode;
  const bool interleaved = right == nullptr;
  int done = 0;
  while (done < frames) {
    if (framePosition_ == 0) {
      computeFrame();
      framePosition_ = static_cast<uint32_t>(rates_.frameSize);
    }
    const int offset = rates_.frameSize - static_cast<int>(framePosition_);
    const int n = std::min(static_cast<int>(framePosition_), frames - done);
    float* left = interleaved ? out + 2 * done : out + done;
    copyOut(left, interleaved ? nullptr : right + done, offset, n, interleaved, mix);
    framePosition_ -= static_cast<uint32_t>(n);
    done += n;
  }
}

void Synth::copyOut(float* left, float* right, int offset, int n, bool interleaved,
                    bool mix) const {
  const float* src = mainMix_ + 2 * offset;
  if (interleaved) {
    if (mix) {
      for (int i = 0; i < 2 * n; ++i) left[i] += src[i];
    } else {
      std::memcpy(left, src, sizeof(float) * 2 * n);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (mix) {
      left[i] += src[2 * i];
      right[i] += src[2 * i + 1];
    } else {
      left[i] = src[2 * i];
      right[i] = src[2 * i + 1];
    }
  }
}

void Synth::computeFrame() {
  for (int v = 0; v < kVoiceCount; ++v) {
    if (voiceChannel_[v] < 0) continue;
    buildVoiceParams(v);
    voices_[v].tick(rates_);
    if (voices_[v].envelopes[0].stage == kEnvOff) voiceChannel_[v] = -1;
  }
  for (int c = 0; c < kChannelCount; ++c) buildChannelParams(c);
  speech_.tick();

  const int n = rates_.frameSize;
  std::fill(mainMix_, mainMix_ + 2 * n, 0.0f);
  std::fill(reverbSend_, reverbSend_ + n, 0.0f);
  std::fill(delaySend_, delaySend_ + n, 0.0f);
  std::fill(auxA_, auxA_ + 2 * n, 0.0f);
  std::fill(auxB_, auxB_ + 2 * n, 0.0f);
  renderChannels(n);
  renderMaster(n);
}

// The same steps as Voice::render for a set of voices, each step over all of
// them before the next, so that the recursions run several voices per loop.
// Each voice ends with the two sides of what it adds to its channel in its
// buffers, for renderChannels to sum in voice index order; or, when
// `intoChannels` and the voices fit, the sums go straight into the channel
// buffers (and it returns true).
bool Synth::renderVoices(const int* list, int count, int n, bool intoChannels) {
  // Oscillator by oscillator across the voices, so that each voice buffer
  // still sums its oscillators in their own order while the noise
  // generators of all voices share one lane loop.
  for (int k = 0; k < count; ++k) std::fill(voiceBuffer_[list[k]], voiceBuffer_[list[k]] + n, 0.0f);
  for (int slot = 0; slot < 3; ++slot) {
    NoiseJob noise[kVoiceCount];
    int noiseCount = 0;
    for (int k = 0; k < count; ++k) {
      Oscillator& o = voices_[list[k]].oscillators[slot];
      if ((o.mode & 7) == kOscNoise) {
        noise[noiseCount++] = NoiseJob{&o, voiceBuffer_[list[k]]};
      } else {
        o.render(voiceBuffer_[list[k]], n, auxA_, auxB_);
      }
    }
    renderNoiseJobs(noise, noiseCount, n, scratch_);
  }
  // What each voice adds to its channel's sides replaces its two buffers.
  VoiceChainJob chains[kVoiceCount];
  for (int k = 0; k < count; ++k) {
    const int v = list[k];
    chains[k] = VoiceChainJob{&voices_[v], voiceBuffer_[v], voiceBuffer_[v], secondVoiceBuffer_[v]};
  }
  if (intoChannels) {
    int channels[kVoiceCount];
    float* buffers[kChannelCount];
    for (int k = 0; k < count; ++k) channels[k] = voiceChannel_[list[k]];
    for (int c = 0; c < kChannelCount; ++c) buffers[c] = channelBuffers_[c];
    if (renderVoiceChainsToChannels(chains, channels, count, n, rates_.dcCoefficient, buffers,
                                    scratch_))
      return true;
  }
  renderVoiceChains(chains, count, n, rates_.dcCoefficient, scratch_);
  return false;
}

namespace {
// Aux-bus oscillators read what lower channels sent in this frame, so their
// voices can only run when their own channel's turn comes.
bool readsAuxBus(const Voice& v) {
  for (const Oscillator& o : v.oscillators) {
    if ((o.mode & 7) >= kOscAuxA) return true;
  }
  return false;
}
}  // namespace

void Synth::mixChannelVoices(int c, const int* list, int count, int n) {
  float* buffer = channelBuffers_[c];
  std::fill(buffer, buffer + 2 * n, 0.0f);
  const float* left[kVoiceCount];
  const float* right[kVoiceCount];
  for (int k = 0; k < count; ++k)
    left[k] = voiceBuffer_[list[k]], right[k] = secondVoiceBuffer_[list[k]];
  sumVoiceOutputs(buffer, left, right, count, n);
}

void Synth::renderChannels(int n) {
  const ChannelBuses buses{mainMix_, reverbSend_, delaySend_, auxA_, auxB_, detectorLevels_};
  int list[kChannelCount][kVoiceCount], late[kChannelCount][kVoiceCount];
  int count[kChannelCount] = {}, lateCount[kChannelCount] = {};
  int early[kVoiceCount];
  int earlyCount = 0;
  for (int v = 0; v < kVoiceCount; ++v) {
    const int c = voiceChannel_[v];
    if (c < 0) continue;
    list[c][count[c]++] = v;
    if (readsAuxBus(voices_[v])) {
      late[c][lateCount[c]++] = v;
    } else {
      early[earlyCount++] = v;
    }
  }
  int lateVoices = 0;
  for (int c = 0; c < kChannelCount; ++c) lateVoices += lateCount[c];
  // Without voices that wait for the aux buses, every channel's voices are
  // in the early set, and their sums can come straight from it.
  const bool summed = renderVoices(early, earlyCount, n, lateVoices == 0);

  // Without aux traffic into the chains no channel depends on another within
  // the frame: their chains run side by side, and only the sends keep
  // channel order.
  bool together = true;
  for (int c = 0; c < kChannelCount; ++c) {
    if (lateCount[c] > 0 || (count[c] > 0 && channels_[c].receivesAux())) together = false;
  }
  ChannelState* chains[kChannelCount];
  float* buffers[kChannelCount];
  int active[kChannelCount];
  int activeCount = 0;
  for (int c = 0; c < kChannelCount; ++c) {
    if (count[c] == 0) {
      // A silent channel's effects stand still; only its meter drops.
      meters_[c].clear();
      continue;
    }
    if (!summed) {
      renderVoices(late[c], lateCount[c], n, false);
      mixChannelVoices(c, list[c], count[c], n);
    }
    if (c == kSpeechChannel) speech_.render(channelBuffers_[c], n);
    if (!together) {
      channels_[c].process(channelBuffers_[c], n, buses, rates_);
      meters_[c].measure(channelBuffers_[c], n);
      continue;
    }
    chains[activeCount] = &channels_[c];
    buffers[activeCount] = channelBuffers_[c];
    active[activeCount++] = c;
  }
  if (!together) return;
  runChannelChains(chains, buffers, activeCount, n, rates_, scratch_);
  LevelMeter* meters[kChannelCount];
  for (int k = 0; k < activeCount; ++k) {
    channels_[active[k]].send(buffers[k], n, buses);
    meters[k] = &meters_[active[k]];
  }
  measureLevels(meters, buffers, activeCount, n, scratch_);
}

void Synth::renderMaster(int n) {
  reverb_.render(reverbSend_, mainMix_, n, scratch_);
  if (globalDelay_.active()) globalDelay_.renderSend(delaySend_, mainMix_, n);
  // The DC blocker and both cuts run as the compressor's pre-stage, so that
  // their recursions, the two sides' and the compressor's overlap in one loop.
  auto cutAndCompress = [this, n](auto cuts) {
    masterCompressor_.renderAfterStage(cuts, mainMix_, n);
    cuts.dc.store(masterDc_);
    for (int s = 0; s < 2; ++s) lowCutState_[s] = cuts.lc[s], highCutState_[s] = cuts.hc[s];
  };
  const StereoDcStep dc(masterDc_, rates_.dcCoefficient);
  const float* lc = lowCutState_;
  const float* hc = highCutState_;
  if (highCut_ != 1.0f) {
    cutAndCompress(DcAndCutsStep<true>{dc, lowCut_, highCut_, {lc[0], lc[1]}, {hc[0], hc[1]}});
  } else {
    cutAndCompress(DcAndCutsStep<false>{dc, lowCut_, highCut_, {lc[0], lc[1]}, {hc[0], hc[1]}});
  }
  meters_[kMasterLevels].measure(mainMix_, n);
}
