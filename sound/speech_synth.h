// Phoneme-text speech on synth channel 15.
//
// The voices of channel 15 supply the voiced excitation; this unit adds noise
// sources, runs a bank of gliding formant resonators and replaces the
// channel's signal with the result. Its sequencer is clocked once per synth
// control frame. One instance lives inside the synth.
#pragma once

#include <cstdint>

class SpeechSynth {
 public:
  static constexpr int kTextCount = 64;

  void init(uint32_t sampleRate);
  void reset();
  void setTexts(const char* const* texts);  // kTextCount pointers
  void noteOn();
  void noteOff();
  void setController(int number, int value);
  void tick();
  // channelBuffer: `frames` interleaved stereo frames (left at 2i, right at
  // 2i + 1) of channel 15, replaced in place.
  void render(float* channelBuffer, int frames);

 private:
  uint32_t sampleRate_ = 44100;
};
