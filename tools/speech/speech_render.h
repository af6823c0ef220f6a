// Offline rendering of phoneme text through the synth's channel 15.
//
// A buzzing carrier patch of our own plays on channel 15; a second speech
// sequencer, run in lockstep with the synth's, tells when the text waits at a
// "!" or "_", and the note-on or note-off it waits for is sent right then, so
// that each marked syllable gets its own note. Used by vantobel-speak and the
// speech tests.
#pragma once

#include <cstdint>
#include <vector>

namespace speech {

// A patch table with one program: a bright saw with a long release, so that
// consonants after a note-off still have a voice to be rendered on.
std::vector<uint8_t> carrierPatchTable();

struct SpeakOptions {
  int note = 45;  // the carrier's note number (45: 55 Hz; the synth plays 60 at 130.81 Hz)
  double tailSeconds = 0.5;   // rendered after the text has been read once
  double maxSeconds = 120.0;  // stops a text that never comes to its end
};

// Interleaved stereo at 44100 Hz: the text read once from its start (waiting
// at its markers only as long as it takes to send the note), then the tail.
std::vector<float> speakText(const char* text, const SpeakOptions& options);

}  // namespace speech
