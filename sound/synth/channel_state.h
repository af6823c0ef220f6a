// One synth channel's effect chain and sends: aux receive, DC blocker,
// compressor, bass boost, then shaper + DC blocker and chorus in the order the
// patch picks, then the reverb, delay and aux sends and the main mix.
#pragma once

#include "sound/dsp/bass_boost.h"
#include "sound/dsp/compressor.h"
#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/mod_delay.h"
#include "sound/dsp/sample_math.h"
#include "sound/dsp/shaper.h"

namespace synth {

// The frame's shared buses a channel reads and writes; interleaved stereo
// except the two mono sends.
struct ChannelBuses {
  float* mainMix;
  float* reverbSend;
  float* delaySend;
  float* auxA;
  float* auxB;
  float* scratch;  // 2 × frame length, compressor levels
};

struct ChannelState {
  static constexpr uint32_t kChorusLength = 2048;

  float volume = 0;  // main mix gain, also scales the reverb and delay sends
  float reverbSend = 0, delaySend = 0;
  float auxASend = 0, auxBSend = 0;
  float auxAReceive = 0, auxBReceive = 0;
  int effectOrder = 0;  // 0 shaper before chorus
  StereoDcBlocker inputDc;
  Compressor compressor;
  BassBoost bassBoost;
  Shaper shaper;
  StereoDcBlocker shaperDc;
  ModDelay chorus;

  void init(float* chorusLeft, float* chorusRight);
  // The 29 modulated channel parameters.
  void set(const float* p, const RateConstants& rates);
  // Runs the chain in place on the channel buffer and adds it to the buses:
  // receive, runChain, then send.
  void process(float* buffer, int n, const ChannelBuses& buses, const RateConstants& rates);

  // The three steps of process. Only receive reads the buses, so channels
  // that receive nothing can run their chains side by side
  // (channel_lanes.h) as long as they send in channel order.
  void receive(float* buffer, int n, const ChannelBuses& buses) const;
  bool receivesAux() const { return auxAReceive != 0.0f || auxBReceive != 0.0f; }
  void runChain(float* buffer, int n, const RateConstants& rates);
  void send(const float* buffer, int n, const ChannelBuses& buses) const;

 private:
  void shape(float* buffer, int n, const RateConstants& rates);
};

}  // namespace synth
