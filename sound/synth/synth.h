// The 16-channel, 64-voice subtractive synthesizer driven by MIDI-style bytes.
//
// One instance renders the music of the show: the song player feeds it event
// bytes tick by tick and asks it for runs of stereo samples. It works in
// control frames of 128 samples (at 44100 Hz): modulation, envelopes, LFOs
// and effect coefficients are updated once per frame, the signal modules run
// over whole frames. All its memory is fixed-size arrays inside the object
// (about 2.8 MB), so hold it in static storage or inside a static object;
// nothing is allocated after construction. It is single-threaded: every call
// for one instance must come from one thread at a time.
#pragma once

#include <cstdint>

#include "sound/dsp/compressor.h"
#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/level_meter.h"
#include "sound/dsp/mod_delay.h"
#include "sound/dsp/reverb.h"
#include "sound/dsp/sample_math.h"
#include "sound/lanes/rows.h"
#include "sound/speech/speech_synth.h"
#include "sound/synth/channel_state.h"
#include "sound/synth/patch_layout.h"
#include "sound/synth/voice.h"

class Synth {
 public:
  static constexpr int kVoiceCount = 64;
  static constexpr int kChannelCount = 16;
  static constexpr int kSpeechChannel = 15;
  static constexpr int kMasterLevels = 16;  // getChannelLevels index of the master
  static constexpr uint32_t kGlobalDelayLength = 32768;

  // Where voice initialisation takes the LFO's random seed from; in the show
  // the low 32 bits of the cycle counter. The default source returns 0 so that
  // tests and offline renders are reproducible.
  using SeedSource = uint32_t (*)(void* context);
  void setSeedSource(SeedSource source, void* context);

  Synth();  // as after init(nullptr, 44100): silent, no patches
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Clears everything and starts silent; keeps patchTable (not copied). The
  // master stage passes sound only after setGlobals.
  void init(const uint8_t* patchTable, uint32_t sampleRate);
  void setGlobals(const uint8_t* globals);        // 22 bytes
  void setSpeechTexts(const char* const* texts);  // 64 pointers
  void processEvents(const uint8_t* bytes);       // up to the 0xFD terminator
  // With right == nullptr the output is interleaved into leftOrInterleaved.
  // mix adds to the buffers instead of overwriting them.
  void render(float* leftOrInterleaved, int frames, float* right, bool mix);
  // Index 0-15 channels, 16 the master output; every other index reads 0.
  void getChannelLevels(int index, float* left, float* right) const;

  // Read-only views for tools and tests.
  int voiceChannel(int voice) const { return voiceChannel_[voice]; }
  const synth::Voice& voice(int index) const { return voices_[index]; }
  const float* voiceParams(int voice) const { return voiceParams_[voice]; }
  const float* channelParams(int channel) const { return channelParams_[channel]; }
  int controller(int channel, int number) const { return controllers_[channel][number]; }
  int frameSize() const { return rates_.frameSize; }

 private:
  // ---- event interpretation and voice allocation (synth.cpp) ----
  const uint8_t* patchFor(int channel) const;
  uint32_t nextSeed();
  void initialiseVoice(int voice);
  void noteOn(int channel, int note, int velocity);
  void noteOff(int channel, int note);
  void controlChange(int channel, int number, int value);
  void programChange(int channel, int program);
  int allocateVoice(int channel, const uint8_t* patch) const;
  float sourceValue(int source, int voice, int channel) const;
  void buildVoiceParams(int voice);
  void buildChannelParams(int channel);

  // ---- control frame and mixing (synth_render.cpp) ----
  void computeFrame();
  void renderChannels(int n);
  bool renderVoices(const int* voices, int count, int n, bool intoChannels);
  // The sum of a channel's voices into its buffer.
  void mixChannelVoices(int channel, const int* voices, int count, int n);
  void renderMaster(int n);
  void copyOut(float* left, float* right, int offset, int n, bool interleaved, bool mix) const;

  SeedSource seedSource_ = nullptr;
  void* seedContext_ = nullptr;

  const uint8_t* patchTable_ = nullptr;
  uint8_t runningStatus_ = 0;
  uint32_t noteCounter_ = 0;  // age stamp of the next note-on
  uint32_t sampleRate_ = 44100;
  synth::RateConstants rates_;

  int32_t voiceChannel_[kVoiceCount];  // −1 = free
  uint32_t voiceAge_[kVoiceCount];
  int32_t lastVoice_[kChannelCount];       // voice most recently started per channel
  uint32_t framePosition_ = 0;             // samples left in the current frame
  uint8_t controllers_[kChannelCount][8];  // [0] program, [1..7] controllers

  float voiceParams_[kVoiceCount][patch::kVoiceParamCount];
  synth::Voice voices_[kVoiceCount];
  float channelParams_[kChannelCount][patch::kChannelParamCount];
  synth::ChannelState channels_[kChannelCount];

  float globalParams_[patch::kGlobalParamCount];
  synth::Reverb reverb_;
  synth::ModDelay globalDelay_;
  synth::StereoDcBlocker masterDc_;
  synth::Compressor masterCompressor_;
  float lowCut_ = 0, highCut_ = 0;  // coefficients; highCut 1.0 = bypass
  float lowCutState_[2] = {0, 0}, highCutState_[2] = {0, 0};

  float globalDelayLines_[2][kGlobalDelayLength];
  float chorusLines_[kChannelCount][2][synth::ChannelState::kChorusLength];

  // Work buffers of one frame; each voice has its own pair so that the
  // voices of a channel can run their filters side by side.
  float voiceBuffer_[kVoiceCount][synth::kMaxFrameSize];
  float secondVoiceBuffer_[kVoiceCount][synth::kMaxFrameSize];
  // One per channel, so that the channels' effect chains can run side by
  // side.
  float channelBuffers_[kChannelCount][2 * synth::kMaxFrameSize];
  float reverbSend_[synth::kMaxFrameSize];
  float delaySend_[synth::kMaxFrameSize];
  float mainMix_[2 * synth::kMaxFrameSize];
  float auxA_[2 * synth::kMaxFrameSize];
  float auxB_[2 * synth::kMaxFrameSize];
  float detectorLevels_[2 * synth::kMaxFrameSize];
  // The lane kernels' rows, here rather than on the audio thread's stack.
  synth::LaneScratch scratch_;

  SpeechSynth speech_;

  // Channels 0-15, then the master pair directly after them.
  synth::LevelMeter meters_[kChannelCount + 1];
};
