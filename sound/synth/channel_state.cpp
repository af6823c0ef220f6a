// Channel effect chain.
#include "sound/synth/channel_state.h"

#include "sound/lanes/dispatch.h"
#include "sound/synth/patch_layout.h"

namespace synth {

namespace {
constexpr float kBusScale = 0.6f;
}

// The chorus is replaced before it is given its two buffers; the other way round, the assignment
// would drop them. With all levels at 0 the channel stays silent until set runs.
void ChannelState::init(float* chorusLeft, float* chorusRight) {
  volume = reverbSend = delaySend = auxASend = auxBSend = auxAReceive = auxBReceive = 0;
  effectOrder = 0;
  inputDc.reset();
  compressor.init();
  bassBoost = BassBoost{};
  shaper = Shaper{};
  shaperDc.reset();
  chorus = ModDelay{};
  chorus.init(chorusLeft, chorusRight, kChorusLength);
}

// Turns the patch values at p into gains, 128 giving 1 before bus scaling. Volume must come first
// because the reverb and delay sends multiply by it.
void ChannelState::set(const float* p, const RateConstants& rates) {
  volume = p[patch::kVolume] / 128.0f * kBusScale;
  auxAReceive = p[patch::kAuxAReceive] / 128.0f;
  auxBReceive = p[patch::kAuxBReceive] / 128.0f;
  auxASend = p[patch::kAuxASend] / 128.0f * kBusScale;
  auxBSend = p[patch::kAuxBSend] / 128.0f * kBusScale;
  // Volume already holds kBusScale, so the factor enters twice: with volume and send both at 128
  // this is 0.6 * 0.6 = 0.36, against 0.6 for an aux send.
  reverbSend = p[patch::kReverbSend] / 128.0f * kBusScale * volume;
  delaySend = p[patch::kDelaySend] / 128.0f * kBusScale * volume;
  effectOrder = roundToInt(p[patch::kEffectOrder]);
  shaper.set(p + patch::kChannelShaper, rates);
  chorus.set(p + patch::kChorus, rates);
  compressor.set(p + patch::kCompressor);
  bassBoost.set(p[patch::kBassBoost], rates);
}

void ChannelState::shape(float* buffer, int n, const RateConstants& rates) {
  shaper.renderStereo(buffer, n);
  shaperDc.render(buffer, n, rates.dcCoefficient);
}

void ChannelState::process(float* buffer, int n, const ChannelBuses& buses,
                           const RateConstants& rates) {
  // The aux buses are read before this channel adds to them, so its output does not return to it
  // within the same call.
  receive(buffer, n, buses);
  runChain(buffer, n, rates);
  send(buffer, n, buses);
}

void ChannelState::receive(float* buffer, int n, const ChannelBuses& buses) const {
  if (auxAReceive != 0.0f) {
    for (int i = 0; i < 2 * n; ++i) buffer[i] += buses.auxA[i] * auxAReceive;
  }
  if (auxBReceive != 0.0f) {
    for (int i = 0; i < 2 * n; ++i) buffer[i] += buses.auxB[i] * auxBReceive;
  }
}

void ChannelState::runChain(float* buffer, int n, const RateConstants& rates) {
  compressor.renderAfter(inputDc, rates.dcCoefficient, buffer, n);
  bassBoost.render(buffer, n);
  // Order 0 puts the shaper before the chorus, any other value the chorus first. Each path uses
  // shaperDc exactly once, so its state carries on when the order changes.
  if (effectOrder == 0) {
    if (chorus.active()) {
      shaper.renderStereo(buffer, n);
      chorus.renderInPlaceAfter(shaperDc, rates.dcCoefficient, buffer, n);
    } else {
      shape(buffer, n, rates);
    }
  } else {
    if (chorus.active()) chorus.renderInPlace(buffer, n);
    shape(buffer, n, rates);
  }
}

namespace {

// The buses never overlap a channel buffer or each other; restrict says so,
// so that the sums vectorise. Each bus sample still gets one channel's term
// at a time, in channel order.
struct AddSides {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* __restrict bus, const float* __restrict buffer,
                                    const int& n, const float& gain) {
    // Folds both sides into one mono sample per frame: 0.5 and 0.25 at gain 0.36 add 0.27.
    for (int i = 0; i < n; ++i) bus[i] += (buffer[2 * i] + buffer[2 * i + 1]) * gain;
  }
};
struct AddScaled {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* __restrict bus, const float* __restrict buffer,
                                    const int& count, const float& gain) {
    // Here count is in floats, not frames, so stereo callers pass 2 * n.
    for (int i = 0; i < count; ++i) bus[i] += buffer[i] * gain;
  }
};

}  // namespace

// Reverb and delay gains contain the volume and fade with it; the aux sends do not, and still feed
// their buses at volume 0.
void ChannelState::send(const float* buffer, int n, const ChannelBuses& buses) const {
  if (reverbSend != 0.0f) dispatch<AddSides>(buses.reverbSend, buffer, n, reverbSend);
  if (delaySend != 0.0f) dispatch<AddSides>(buses.delaySend, buffer, n, delaySend);
  if (auxASend != 0.0f) dispatch<AddScaled>(buses.auxA, buffer, 2 * n, auxASend);
  if (auxBSend != 0.0f) dispatch<AddScaled>(buses.auxB, buffer, 2 * n, auxBSend);
  dispatch<AddScaled>(buses.mainMix, buffer, 2 * n, volume);
}

}  // namespace synth
