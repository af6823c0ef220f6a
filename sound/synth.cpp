// Placeholder until the voice engine lands: renders silence.
#include "sound/synth.h"

// Stores the seed callback and its context, ignores all patch, text and event data, and answers
// every request for samples or levels with zeros.
void Synth::setSeedSource(SeedSource source, void* context) {
  seedSource_ = source;
  seedContext_ = context;
}
void Synth::init(const uint8_t*, uint32_t) {}
void Synth::setGlobals(const uint8_t*) {}
void Synth::setSpeechTexts(const char* const*) {}
void Synth::processEvents(const uint8_t*) {}
void Synth::render(float* out, int frames, float* right, bool mix) {
  // Adding silence would change nothing, so both buffers stay untouched.
  if (mix) return;
  int n = right ? frames : frames * 2;
  for (int i = 0; i < n; ++i) out[i] = 0.0f;
  if (right) {
    for (int i = 0; i < frames; ++i) right[i] = 0.0f;
  }
}
void Synth::getChannelLevels(int, float* left, float* right) const {
  *left = 0.0f;
  *right = 0.0f;
}
