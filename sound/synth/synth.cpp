// Synth set-up, the event interpreter, voice allocation and modulation.
#include "sound/synth/synth.h"

#include <algorithm>
#include <cstring>

#include "sound/dsp/float_mode.h"

using namespace synth;

namespace {

// Builds the value byte by byte, so the table may sit at any alignment and the host's byte order
// does not matter.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint8_t kTerminator = 0xFD;
constexpr uint8_t kReset = 0xFF;
constexpr int kControllerAllSoundOff = 120;
constexpr int kFirstNotesOffController = 123;
constexpr int kLastNotesOffController = 127;
constexpr int kLastPlainController = 7;
constexpr int kLastClearedController = 6;  // a program change keeps controller 7

}  // namespace

Synth::Synth() {
  init(nullptr, 44100);
}

// init() leaves the source alone, but the constructor has already seeded the voices with 0, so
// init() has to run again for them to take seeds from a new source.
void Synth::setSeedSource(SeedSource source, void* context) {
  seedSource_ = source;
  seedContext_ = context;
}

uint32_t Synth::nextSeed() {
  return seedSource_ ? seedSource_(seedContext_) : 0u;
}

// The 0xFF event also comes here, so it wipes the global parameters too, and setGlobals has to be
// called again afterwards.
void Synth::init(const uint8_t* patchTable, uint32_t sampleRate) {
  rates_ = RateConstants::forRate(sampleRate);
  sampleRate_ = sampleRate;
  patchTable_ = patchTable;
  runningStatus_ = 0;
  noteCounter_ = 0;
  framePosition_ = 0;

  speech_.init(sampleRate);
  speech_.reset();

  std::memset(controllers_, 0, sizeof controllers_);
  std::memset(voiceParams_, 0, sizeof voiceParams_);
  std::memset(channelParams_, 0, sizeof channelParams_);
  std::memset(globalParams_, 0, sizeof globalParams_);
  for (int v = 0; v < kVoiceCount; ++v) {
    voiceChannel_[v] = -1;
    voiceAge_[v] = 0;
    voices_[v] = Voice{};
    initialiseVoice(v);
  }
  for (int c = 0; c < kChannelCount; ++c) {
    lastVoice_[c] = 0;
    // Has to follow the memset above, which zeroed the controllers; 7 is the one that starts at
    // full.
    controllers_[c][kLastPlainController] = 127;
    channels_[c].init(chorusLines_[c][0], chorusLines_[c][1]);
  }

  reverb_ = Reverb{};
  reverb_.clear();
  globalDelay_ = ModDelay{};
  globalDelay_.init(globalDelayLines_[0], globalDelayLines_[1], kGlobalDelayLength);
  masterCompressor_.init();
  masterDc_.reset();
  lowCut_ = highCut_ = 0;
  lowCutState_[0] = lowCutState_[1] = highCutState_[0] = highCutState_[1] = 0;

  std::memset(voiceBuffer_, 0, sizeof voiceBuffer_);
  std::memset(secondVoiceBuffer_, 0, sizeof secondVoiceBuffer_);
  std::memset(channelBuffers_, 0, sizeof channelBuffers_);
  std::memset(reverbSend_, 0, sizeof reverbSend_);
  std::memset(delaySend_, 0, sizeof delaySend_);
  std::memset(mainMix_, 0, sizeof mainMix_);
  std::memset(auxA_, 0, sizeof auxA_);
  std::memset(auxB_, 0, sizeof auxB_);
  for (LevelMeter& m : meters_) m.clear();
}

void Synth::setGlobals(const uint8_t* globals) {
  for (int i = 0; i < patch::kGlobalParamCount; ++i) globalParams_[i] = globals[i];
  const float* g = globalParams_;
  reverb_.set(g + patch::kReverbTime, rates_);
  globalDelay_.set(g + patch::kGlobalDelay, rates_);
  // The + 1 keeps the coefficient above 0 and lets byte 127 reach exactly 1.0. Squaring gives
  // finer steps at the low end: byte 63 gives 0.5, then 0.25.
  const float low = (g[patch::kLowCut] + 1.0f) / 128.0f;
  const float high = (g[patch::kHighCut] + 1.0f) / 128.0f;
  lowCut_ = low * low;
  highCut_ = high * high;
  masterCompressor_.set(g + patch::kMasterCompressor);
}

void Synth::setSpeechTexts(const char* const* texts) {
  speech_.setTexts(texts);
}

// ---- patches and modulation ---------------------------------------------------

const uint8_t* Synth::patchFor(int channel) const {
  if (!patchTable_) return nullptr;
  // The first record follows the offsets directly, so its offset is their total size in bytes: 8
  // means two programs.
  const uint32_t programCount = readU32(patchTable_) / 4;
  const uint32_t program = controllers_[channel][0];
  // A program the table does not have plays nothing rather than reading past it.
  if (program >= programCount) return nullptr;
  return patchTable_ + readU32(patchTable_ + 4 * program);
}

float Synth::sourceValue(int source, int voice, int channel) const {
  const Voice& v = voices_[voice];
  switch (source) {
    case patch::kSourceVelocity:
      return v.velocity;
    case patch::kSourceEnv1:
      return v.envelopes[0].output;
    case patch::kSourceEnv2:
      return v.envelopes[1].output;
    case patch::kSourceLfo1:
      return v.lfos[0].output;
    case patch::kSourceLfo2:
      return v.lfos[1].output;
    default:
      // Sources 1-7 index the controllers directly; 12 and up fall through to the keyboard, which
      // is centred on note 48 and can be negative: note 60 gives 24, note 36 gives -24.
      if (source < patch::kSourceEnv1) return controllers_[channel][source];
      return 2.0f * static_cast<float>(v.note - 48);
  }
}

namespace {

// Adds each route that targets [first, first + count) to params, clamping
// after every route so that later routes see the clamped value.
template <typename SourceFn>
void applyRoutes(const uint8_t* patchRecord, int first, int count, float* params, SourceFn source) {
  const int routes = patchRecord[patch::kModCountOffset];
  const uint8_t* r = patchRecord + patch::kRoutesOffset;
  for (int i = 0; i < routes; ++i, r += patch::kRouteSize) {
    // Destinations from 88 up fall outside both the voice range (0-58) and the channel range
    // (59-87), so neither caller applies them.
    const int destination = r[2] - first;
    if (destination < 0 || destination >= count) continue;
    // A controller at 127 with amount 96 adds 127 × 32 / 64 = 63.5; an amount below 64 inverts the
    // source.
    const float value = source(r[0]) * (static_cast<float>(r[1]) - 64.0f) / 64.0f;
    float& p = params[destination];
    // Route order counts: 100 + 63.5 is held at 128, so a following route of -20 gives 108 rather
    // than 143.5.
    p = std::min(std::max(p + value, 0.0f), 128.0f);
  }
}

}  // namespace

void Synth::buildVoiceParams(int voice) {
  const int channel = voiceChannel_[voice];
  const uint8_t* patchRecord = patchFor(channel);
  float* params = voiceParams_[voice];
  if (!patchRecord) return;  // keeps the last parameters of a voice whose program vanished
  // Starts again from the patch bytes on each build, so modulation does not pile up from one build
  // to the next.
  for (int i = 0; i < patch::kVoiceParamCount; ++i) params[i] = patchRecord[i];
  applyRoutes(patchRecord, 0, patch::kVoiceParamCount, params,
              [&](int source) { return sourceValue(source, voice, channel); });
  voices_[voice].set(params, rates_);
}

void Synth::buildChannelParams(int channel) {
  const uint8_t* patchRecord = patchFor(channel);
  float* params = channelParams_[channel];
  if (patchRecord) {
    for (int i = 0; i < patch::kChannelParamCount; ++i) {
      params[i] = patchRecord[patch::kChannelParamOffset + i];
    }
    // A channel has one parameter set but can own several voices, so velocity, envelopes, LFOs and
    // key come from the voice started last. Before the first note that is voice 0.
    const int voice = lastVoice_[channel];
    applyRoutes(patchRecord, patch::kFirstChannelDestination, patch::kChannelParamCount, params,
                [&](int source) { return sourceValue(source, voice, channel); });
  } else {
    std::fill(params, params + patch::kChannelParamCount, 0.0f);
  }
  channels_[channel].set(params, rates_);
}

// ---- voices -------------------------------------------------------------------

void Synth::initialiseVoice(int voice) {
  voices_[voice].initialise(nextSeed());
}

// Under its polyphony a channel takes a free voice, then the oldest released voice of any channel,
// then the oldest of all, even a held one. At the limit it reuses only its own voices, released
// ones first: with polyphony 1 a second note takes over the first. The result is -1 only when
// polyphony is 0 and the channel owns nothing.
int Synth::allocateVoice(int channel, const uint8_t* patchRecord) const {
  const int polyphony = patchRecord[patch::kPolyphonyOffset];
  int owned = 0;
  // Released voices count for as long as the channel owns them, so release tails use up polyphony.
  for (int v = 0; v < kVoiceCount; ++v) owned += voiceChannel_[v] == channel;

  // Oldest voice among those `eligible` accepts; ties go to the lower index.
  auto oldest = [&](auto eligible) {
    int best = -1;
    for (int v = 0; v < kVoiceCount; ++v) {
      if (eligible(v) && (best < 0 || voiceAge_[v] < voiceAge_[best])) best = v;
    }
    return best;
  };
  auto released = [&](int v) { return voices_[v].gate == 0; };

  if (owned < polyphony) {
    for (int v = 0; v < kVoiceCount; ++v) {
      if (voiceChannel_[v] < 0) return v;
    }
    const int v = oldest(released);
    return v >= 0 ? v : oldest([](int) { return true; });
  }
  const int v = oldest([&](int i) { return voiceChannel_[i] == channel && released(i); });
  return v >= 0 ? v : oldest([&](int i) { return voiceChannel_[i] == channel; });
}

void Synth::noteOn(int channel, int note, int velocity) {
  // By MIDI convention a note-on with velocity 0 ends the note.
  if (velocity == 0) {
    noteOff(channel, note);
    return;
  }
  // Runs before the patch lookup, so speech starts even when channel 15 has no usable program;
  // with one, the note can play a voice as well.
  if (channel == kSpeechChannel) speech_.noteOn();
  const uint8_t* patchRecord = patchFor(channel);
  if (!patchRecord) return;
  const int v = allocateVoice(channel, patchRecord);
  if (v < 0) return;
  // Must be set before buildVoiceParams, which finds the patch through it and would index the
  // controllers with -1 for a free voice.
  voiceChannel_[v] = channel;
  lastVoice_[channel] = v;
  voiceAge_[v] = noteCounter_++;
  buildVoiceParams(v);
  voices_[v].noteOn(note, velocity, rates_);
}

void Synth::noteOff(int channel, int note) {
  if (channel == kSpeechChannel) speech_.noteOff();
  for (int v = 0; v < kVoiceCount; ++v) {
    // A released voice keeps its note number, so without the gate test it could swallow the
    // note-off meant for a newer voice. One event releases one voice: a note held by two voices
    // needs two note-offs.
    if (voiceChannel_[v] == channel && voices_[v].note == note && voices_[v].gate) {
      voices_[v].gate = 0;
      return;
    }
  }
}

void Synth::controlChange(int channel, int number, int value) {
  // Controller 0 is kept out because slot 0 holds the program number.
  if (number >= 1 && number <= kLastPlainController) {
    controllers_[channel][number] = static_cast<uint8_t>(value);
    if (channel == kSpeechChannel) speech_.setController(number, value);
  } else if (number == kControllerAllSoundOff) {
    for (int v = 0; v < kVoiceCount; ++v) {
      if (voiceChannel_[v] != channel) continue;
      // Resets the voice and frees it at once, whereas controllers 123-127 below only close the
      // gates and leave the voices with the channel.
      initialiseVoice(v);
      voiceChannel_[v] = -1;
    }
  } else if (number >= kFirstNotesOffController && number <= kLastNotesOffController) {
    if (channel == kSpeechChannel) speech_.noteOff();
    for (int v = 0; v < kVoiceCount; ++v) {
      if (voiceChannel_[v] == channel) voices_[v].gate = 0;
    }
  }
}

void Synth::programChange(int channel, int program) {
  program &= 127;
  // Voices find their patch through the channel, so those of the old program are let go rather
  // than rebuilt from the new one. Repeating the current program leaves them alone but still
  // clears controllers 1-6.
  if (program != controllers_[channel][0]) {
    controllers_[channel][0] = static_cast<uint8_t>(program);
    for (int v = 0; v < kVoiceCount; ++v) {
      if (voiceChannel_[v] == channel) voiceChannel_[v] = -1;
    }
  }
  for (int i = 1; i <= kLastClearedController; ++i) controllers_[channel][i] = 0;
}

// ---- event bytes --------------------------------------------------------------

// Reads MIDI-style bytes with running status. An event whose data is cut
// short by a status byte is dropped and the status byte is read as such.
void Synth::processEvents(const uint8_t* bytes) {
  FloatModeGuard floatMode;
  const uint8_t* p = bytes;
  auto dataBytes = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Stops at the first status byte, so a terminator in place of data is not read past.
      if (p[i] & 0x80) return false;
    }
    return true;
  };
  for (;;) {
    const uint8_t b = *p;
    if (b & 0x80) {
      // Tested before runningStatus_ is stored, so the running status lasts into the next call and
      // a block may begin with data bytes.
      if (b == kTerminator) return;
      ++p;
      runningStatus_ = b;
      // init() sets runningStatus_ back to 0, so data bytes after a reset are skipped until a new
      // status arrives.
      if (b == kReset) init(patchTable_, sampleRate_);
      continue;
    }
    const int channel = runningStatus_ & 15;
    int length;
    switch (runningStatus_ >> 4) {
      case 0x8:
      case 0x9:
      case 0xA:
      case 0xB:
      case 0xE:
        length = 2;
        break;
      case 0xC:
      case 0xD:
        length = 1;
        break;
      default:
        length = 0;
        break;  // no running status: skip the stray byte
    }
    if (length == 0) {
      ++p;
      continue;
    }
    // In 90 3C 80 the lone 3C is dropped and 80 becomes the next status.
    if (!dataBytes(length)) {
      p += 1;  // step to the next byte; statuses are handled above
      while (!(*p & 0x80)) ++p;
      continue;
    }
    switch (runningStatus_ >> 4) {
      case 0x8:
        noteOff(channel, p[0]);
        break;
      case 0x9:
        noteOn(channel, p[0], p[1]);
        break;
      case 0xB:
        controlChange(channel, p[0], p[1]);
        break;
      case 0xC:
        programChange(channel, p[0]);
        break;
      default:
        break;  // aftertouch, channel pressure, pitch bend: ignored
    }
    // The status stays in force, so 90 3C 64 40 64 plays two notes.
    p += length;
  }
}

// Both pointers are written in either case, so neither may be null.
void Synth::getChannelLevels(int index, float* left, float* right) const {
  if (index < 0 || index > kMasterLevels) {
    *left = *right = 0.0f;
    return;
  }
  *left = meters_[index].level[0];
  *right = meters_[index].level[1];
}
