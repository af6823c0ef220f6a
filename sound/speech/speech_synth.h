// Phoneme-text speech on synth channel 15.
//
// The voices of channel 15 supply the voiced excitation; this unit adds noise
// sources, runs a bank of gliding formant resonators and replaces the
// channel's signal with the result. Its sequencer is clocked once per synth
// control frame (tick), whether or not channel 15 sounds; render runs only
// when the channel owns a voice. One instance lives inside the synth; every
// member is plain data, so the synth may clear it with its memory block.
#pragma once

#include <cstdint>

#include "sound/speech/speech_sequencer.h"

class SpeechSynth {
 public:
  static constexpr int kTextCount = 64;

  // Stores the rate and its constants, then resets.
  void init(uint32_t sampleRate);
  // Silence, speed 3, no formant shift, text 0 from its start. Keeps the texts.
  void reset();
  void setTexts(const char* const* texts);  // kTextCount pointers, null = none
  void noteOn();
  void noteOff();
  // Channel 15 controllers: 4 below 63 selects a text, 4 from 63 sets the
  // speed, 5 shifts all formants by 2^((value - 64) / 128). Others are ignored.
  void setController(int number, int value);
  void tick();
  // channelBuffer: `frames` interleaved stereo frames (left at 2i, right at
  // 2i + 1) of channel 15, replaced in place.
  void render(float* channelBuffer, int frames);

  const speech::Sequencer& sequencer() const { return sequencer_; }

 private:
  // Seven formant resonators, then the four source gains.
  static constexpr int kResonatorCount = 7;
  static constexpr int kVoicingGain = kResonatorCount * 3;
  static constexpr int kAspirationGain = kVoicingGain + 1;
  static constexpr int kFricationGain = kVoicingGain + 2;
  static constexpr int kBypassGain = kVoicingGain + 3;
  static constexpr int kBlockSize = kVoicingGain + 4;  // 25

  struct ResonatorState {
    float y1, y2;
  };

  void resetGlide(const char* text);
  void computeTargets(const speech::Glide& glide, float* block) const;
  void setResonator(float* triple, float frequency, float bandwidth, float gain) const;
  const char* text(int index) const;

  uint32_t sampleRate_ = 44100;
  float twoPiOverRate_ = 0.0f;
  float minusPiOverRate_ = 0.0f;

  float current_[kBlockSize] = {};  // interpolated per sample during render
  float target_[kBlockSize] = {};   // set by tick, reached at the end of render
  ResonatorState resonators_[kResonatorCount] = {};
  float previousExcitation_ = 0.0f;

  const char* texts_[kTextCount] = {};
  float formantShift_ = 1.0f;  // multiplies every resonator frequency
  speech::Sequencer sequencer_;

  uint32_t noiseSeed_ = 0;
  float noiseState_ = 0.0f;  // previous raw noise value, for its low-pass tilt

  float highPass1_ = 0.0f, highPass2_ = 0.0f;
  float outputCoefficients_[3] = {};
  ResonatorState output_ = {};
};
