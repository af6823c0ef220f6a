// The carrier patch and the lockstep event driver for speaking a text.
#include "tools/speech/speech_render.h"

#include <cstring>

#include "sound/speech/speech_synth.h"
#include "sound/synth/patch_layout.h"
#include "sound/synth/synth.h"

namespace speech {

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kFrame = 128;  // one control frame per render call keeps the lockstep
constexpr uint8_t kChannel = 15;

// 2.6 MB: never on the stack.
Synth& sharedSynth() {
  static Synth synth;
  return synth;
}

void send(Synth& synth, uint8_t status, uint8_t a, uint8_t b) {
  const uint8_t bytes[] = {uint8_t(status | kChannel), a, b, 0xFD};
  synth.processEvents(bytes);
}

}  // namespace

std::vector<uint8_t> carrierPatchTable() {
  patch::PatchBuilder carrier;
  carrier.set("osc1.mode", 1);     // band-limited triangle/saw
  carrier.set("osc1.color", 127);  // break point at the end of the cycle: a rising saw
  carrier.set("osc1.volume", 100);
  carrier.set("env1.attack", 8);
  carrier.set("env1.sustain", 127);
  carrier.set("env1.release", 64);  // about -0.2 dB per control frame
  carrier.polyphony(1);
  patch::PatchTableBuilder table;
  table.add(carrier);
  return table.bytes();
}

std::vector<float> speakText(const char* text, const SpeakOptions& options) {
  static std::vector<uint8_t> patches;
  patches = carrierPatchTable();
  patch::GlobalsBuilder globals;
  const char* texts[SpeechSynth::kTextCount] = {text};

  Synth& synth = sharedSynth();
  synth.init(patches.data(), kRate);
  synth.setGlobals(globals.data());
  synth.setSpeechTexts(texts);
  SpeechSynth shadow;  // reads the text exactly as the synth's own instance does
  shadow.init(kRate);
  shadow.setTexts(texts);

  const uint8_t note = uint8_t(options.note);
  bool sounding = false;
  if (std::strchr(text, '!') == nullptr) {
    // Nothing asks for notes: one note carries the whole text.
    send(synth, 0x90, note, 100);
    sounding = true;
  }

  std::vector<float> out;
  const size_t maxFrames = size_t(options.maxSeconds * kRate);
  long tailFrames = -1;  // counts down once the text has been read
  const char* lastPosition = text;
  float buffer[2 * kFrame];
  while (out.size() / 2 < maxFrames && tailFrames != 0) {
    const bool reading = tailFrames < 0;
    if (reading && shadow.sequencer().waitingForNoteOn()) {
      if (sounding) send(synth, 0x80, note, 0);  // a stray "!!": end the note before
      send(synth, 0x90, note, 100);
      shadow.noteOn();
      sounding = true;
    } else if (reading && shadow.sequencer().waitingForNoteOff()) {
      send(synth, 0x80, note, 0);
      shadow.noteOff();
      sounding = false;
    }
    synth.render(buffer, kFrame, nullptr, false);
    shadow.tick();
    out.insert(out.end(), buffer, buffer + 2 * kFrame);

    const char* position = shadow.sequencer().position();
    if (tailFrames < 0 && position < lastPosition) {
      tailFrames = long(options.tailSeconds * kRate / kFrame) + 1;
      if (sounding) send(synth, 0x80, note, 0);
      sounding = false;
    }
    lastPosition = position;
    if (tailFrames > 0) --tailFrames;
  }
  return out;
}

}  // namespace speech
