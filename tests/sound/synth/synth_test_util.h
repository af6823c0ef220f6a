// Helpers for synth tests: a synth with a patch table built from named
// parameters, event byte strings, and measurements on rendered signals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/synth/patch_layout.h"
#include "sound/synth/synth.h"

namespace synthtest {

// A synth on the heap (it is megabytes) with its own copies of the patch
// table and globals, so the pointers it keeps stay valid.
struct TestSynth {
  std::unique_ptr<Synth> synth = std::make_unique<Synth>();
  std::vector<uint8_t> table;
  std::vector<uint8_t> globals;

  // Globals default to the builder's neutral values (reverb and delay
  // silent, cuts open, compressor off).
  void start(const std::vector<patch::PatchBuilder>& patches,
             const patch::GlobalsBuilder& g = patch::GlobalsBuilder(), uint32_t rate = 44100);
  // Appends 0xFD.
  void events(std::vector<uint8_t> bytes);
  // Interleaved stereo.
  std::vector<float> render(int frames);
};

// A patch that plays one plain oscillator through the voice chain with an
// organ envelope (instant attack, full sustain) at full volume, centred.
patch::PatchBuilder organ(int oscMode, int color = 64);

std::vector<float> leftOf(const std::vector<float>& interleaved);
std::vector<float> rightOf(const std::vector<float>& interleaved);
double rms(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX);
double peak(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX);
// Amplitude of the sinusoid at `hz` in x (single-bin DFT, Hann window).
double toneAmplitude(const std::vector<float>& x, double hz, double rate = 44100);

// When VANTOBEL_SYNTH_WAV_DIR is set, writes x (interleaved stereo) as a
// 16-bit WAV there so it can be listened to or turned into a spectrogram.
void maybeWriteWav(const std::string& name, const std::vector<float>& interleaved,
                   uint32_t rate = 44100);

}  // namespace synthtest
