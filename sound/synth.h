// The 16-channel, 64-voice subtractive synthesizer driven by MIDI-style bytes.
//
// One instance renders the music of the show: the song player feeds it event
// bytes tick by tick and asks it for runs of stereo samples. All its memory is
// fixed-size arrays inside the object (about 2.6 MB), so hold it in static
// storage or inside a static object. It is single-threaded: every call for one
// instance must come from one thread at a time.
#pragma once

#include <cstdint>

class Synth {
 public:
  // Where voice initialisation takes the LFO's random seed from; in the show
  // the low 32 bits of the cycle counter. The default source returns 0 so that
  // tests and offline renders are reproducible.
  using SeedSource = uint32_t (*)(void* context);
  void setSeedSource(SeedSource source, void* context);

  // Clears everything and starts silent; keeps patchTable (not copied).
  void init(const uint8_t* patchTable, uint32_t sampleRate);
  void setGlobals(const uint8_t* globals);        // 22 bytes
  void setSpeechTexts(const char* const* texts);  // 64 pointers
  void processEvents(const uint8_t* bytes);       // up to the 0xFD terminator
  // With right == nullptr the output is interleaved into leftOrInterleaved.
  // mix adds to the buffers instead of overwriting them.
  void render(float* leftOrInterleaved, int frames, float* right, bool mix);
  // Index 0-15 channels, 16 the master output; every other index reads 0.
  void getChannelLevels(int index, float* left, float* right) const;

 private:
  SeedSource seedSource_ = nullptr;
  void* seedContext_ = nullptr;
};
