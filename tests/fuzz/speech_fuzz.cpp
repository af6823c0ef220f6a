// Speech text as the song's speech block holds it, spoken through the
// speech synthesizer at a speed picked by the input's size, with a plain
// excitation standing in for channel 15's voices; every sample must stay
// finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "sound/speech/speech_synth.h"

namespace {

SpeechSynth speechSynth;
float buffer[2 * 128];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // up to its first NUL
  const char* texts[SpeechSynth::kTextCount] = {text.c_str()};
  speechSynth.init(44100);
  speechSynth.setTexts(texts);
  speechSynth.reset();
  speechSynth.setController(4, 63 + int(size % 8));
  for (int frame = 0; frame < 64; ++frame) {
    // Each marker waits for a note: give it one now and then.
    if (frame % 8 == 0) speechSynth.noteOn();
    if (frame % 8 == 4) speechSynth.noteOff();
    speechSynth.tick();
    for (int i = 0; i < 2 * 128; ++i) buffer[i] = (i / 2) % 100 == 0 ? 0.5f : 0.0f;
    speechSynth.render(buffer, 128);
    for (float x : buffer) {
      if (!std::isfinite(x)) __builtin_trap();
    }
  }
  return 0;
}
