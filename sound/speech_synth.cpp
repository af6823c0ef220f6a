// Placeholder until the phoneme sequencer and formant bank land: silent.
#include "sound/speech_synth.h"

void SpeechSynth::init(uint32_t sampleRate) { sampleRate_ = sampleRate; }
void SpeechSynth::reset() {}
void SpeechSynth::setTexts(const char* const*) {}
void SpeechSynth::noteOn() {}
void SpeechSynth::noteOff() {}
void SpeechSynth::setController(int, int) {}
void SpeechSynth::tick() {}
void SpeechSynth::render(float*, int) {}
