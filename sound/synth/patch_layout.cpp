// Name tables and builders for the patch, patch table and globals layouts.
#include "sound/synth/patch_layout.h"

#include <cstring>

namespace patch {

// Row position is the patch byte, so the order must match VoiceParam: "filter1.cutoff" is row 21,
// kFilter1 (20) plus kFilterCutoff (1). Leaving a row out still compiles, but shifts the names
// after it and ends the table with a null name that findIn would hand to strcmp.
const ParamInfo kVoiceParams[kVoiceParamCount] = {
    {"pan", 64},
    {"transpose", 64},
    {"osc1.mode", 0},
    {"osc1.ring", 0},
    {"osc1.transpose", 64},
    {"osc1.detune", 64},
    {"osc1.color", 64},
    {"osc1.volume", 127},
    {"osc2.mode", 0},
    {"osc2.ring", 0},
    {"osc2.transpose", 64},
    {"osc2.detune", 64},
    {"osc2.color", 64},
    {"osc2.volume", 127},
    {"osc3.mode", 0},
    {"osc3.ring", 0},
    {"osc3.transpose", 64},
    {"osc3.detune", 64},
    {"osc3.color", 64},
    {"osc3.volume", 127},
    {"filter1.mode", 0},
    {"filter1.cutoff", 127},
    {"filter1.resonance", 0},
    {"filter2.mode", 0},
    {"filter2.cutoff", 127},
    {"filter2.resonance", 0},
    {"routing", 0},
    {"balance", 64},
    {"shaper.mode", 0},
    {"shaper.inputGain", 32},
    {"shaper.param1", 127},
    {"shaper.param2", 64},
    {"env1.attack", 0},
    {"env1.decay", 64},
    {"env1.sustain", 127},
    {"env1.sustainTime", 64},
    {"env1.release", 64},
    {"env1.amplify", 127},
    {"env2.attack", 0},
    {"env2.decay", 64},
    {"env2.sustain", 127},
    {"env2.sustainTime", 64},
    {"env2.release", 64},
    {"env2.amplify", 127},
    {"lfo1.mode", 0},
    {"lfo1.keySync", 0},
    {"lfo1.envelopeMode", 0},
    {"lfo1.rate", 64},
    {"lfo1.phase", 0},
    {"lfo1.polarity", 0},
    {"lfo1.amplify", 0},
    {"lfo2.mode", 0},
    {"lfo2.keySync", 0},
    {"lfo2.envelopeMode", 0},
    {"lfo2.rate", 64},
    {"lfo2.phase", 0},
    {"lfo2.polarity", 0},
    {"lfo2.amplify", 0},
    {"keySync", 0},
};

// Row i is patch byte 59 + i and also modulation destination 59 + i, so "chorus.amount", row 13,
// is 72. Names such as "shaper.mode" occur in the voice table too, which is why findModDestination
// needs a prefix to tell them apart.
const ParamInfo kChannelParams[kChannelParamCount] = {
    {"volume", 127},
    {"auxA.receive", 0},
    {"auxB.receive", 0},
    {"auxA.send", 0},
    {"auxB.send", 0},
    {"reverb.send", 0},
    {"delay.send", 0},
    {"effectOrder", 0},
    {"bassBoost", 0},
    {"shaper.mode", 0},
    {"shaper.inputGain", 32},
    {"shaper.param1", 127},
    {"shaper.param2", 64},
    {"chorus.amount", 64},
    {"chorus.feedback", 64},
    {"chorus.leftLength", 0},
    {"chorus.rightLength", 0},
    {"chorus.rate", 0},
    {"chorus.depth", 0},
    {"chorus.stereoPhase", 64},
    {"compressor.mode", 0},
    {"compressor.stereo", 0},
    {"compressor.autoGain", 0},
    {"compressor.lookAhead", 0},
    {"compressor.threshold", 127},
    {"compressor.ratio", 0},
    {"compressor.attack", 0},
    {"compressor.release", 0},
    {"compressor.outputGain", 64},
};

// Synth::setGlobals passes pointers to the first row of the reverb, delay and compressor groups,
// so each group must stay contiguous and in field order. The highCut default of 127 becomes (127 +
// 1) / 128 squared, exactly 1.0, the bypass value.
const ParamInfo kGlobalParams[kGlobalParamCount] = {
    {"reverb.time", 0},
    {"reverb.damping", 0},
    {"reverb.lowCut", 0},
    {"reverb.volume", 0},
    {"delay.amount", 64},
    {"delay.feedback", 64},
    {"delay.leftLength", 0},
    {"delay.rightLength", 0},
    {"delay.rate", 0},
    {"delay.depth", 0},
    {"delay.stereoPhase", 64},
    {"lowCut", 0},
    {"highCut", 127},
    {"compressor.mode", 0},
    {"compressor.stereo", 0},
    {"compressor.autoGain", 0},
    {"compressor.lookAhead", 0},
    {"compressor.threshold", 127},
    {"compressor.ratio", 0},
    {"compressor.attack", 0},
    {"compressor.release", 0},
    {"compressor.outputGain", 64},
};

// Controller n sits at index n, which is also its slot in the synth's controller array, so
// sourceValue can use the source number directly.
const char* const kModSourceNames[kNamedSourceCount] = {
    "velocity",    "controller1", "controller2", "controller3", "controller4",
    "controller5", "controller6", "controller7", "env1",        "env2",
    "lfo1",        "lfo2",        "keyboard",
};

namespace {

constexpr const char kChannelPrefix[] = "channel.";
// sizeof counts the terminating null; with it included, strncmp would match only a name that ends
// right after the dot.
constexpr size_t kChannelPrefixLength = sizeof(kChannelPrefix) - 1;

int findIn(const ParamInfo* table, int count, const char* name) {
  if (!name) return -1;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return i;
  }
  return -1;
}

}  // namespace

int findVoiceParam(const char* name) {
  return findIn(kVoiceParams, kVoiceParamCount, name);
}
int findChannelParam(const char* name) {
  return findIn(kChannelParams, kChannelParamCount, name);
}
int findGlobalParam(const char* name) {
  return findIn(kGlobalParams, kGlobalParamCount, name);
}

int findModSource(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kNamedSourceCount; ++i) {
    if (std::strcmp(kModSourceNames[i], name) == 0) return i;
  }
  return -1;
}

int findModDestination(const char* name) {
  if (!name) return -1;
  if (std::strncmp(name, kChannelPrefix, kChannelPrefixLength) == 0) {
    int index = findChannelParam(name + kChannelPrefixLength);
    // A miss must be caught before the offset is added, or -1 would turn into 58, the voice
    // parameter "keySync". A hit such as "channel.shaper.mode" gives 59 + 9 = 68.
    return index < 0 ? -1 : kFirstChannelDestination + index;
  }
  // Channel names without the prefix are not tried, so plain "volume" is unknown.
  return findVoiceParam(name);
}

// ---- PatchBuilder -----------------------------------------------------------

PatchBuilder::PatchBuilder() {
  for (int i = 0; i < kVoiceParamCount; ++i) voice_[i] = kVoiceParams[i].defaultValue;
  for (int i = 0; i < kChannelParamCount; ++i) channel_[i] = kChannelParams[i].defaultValue;
}

// An index out of range is dropped without touching firstUnknown_, so valid() reports bad names
// only.
PatchBuilder& PatchBuilder::voice(int index, uint8_t value) {
  if (index >= 0 && index < kVoiceParamCount) voice_[index] = value;
  return *this;
}

PatchBuilder& PatchBuilder::channel(int index, uint8_t value) {
  if (index >= 0 && index < kChannelParamCount) channel_[index] = value;
  return *this;
}

PatchBuilder& PatchBuilder::polyphony(uint8_t voices) {
  polyphony_ = voices;
  return *this;
}

// Routes keep the order of the calls, which matters because the synth clamps after each one.
// Source and destination are narrowed to a byte, so they must be 0-255.
PatchBuilder& PatchBuilder::route(int source, uint8_t amount, int destination) {
  routes_.push_back(
      ModRoute{static_cast<uint8_t>(source), amount, static_cast<uint8_t>(destination)});
  return *this;
}

PatchBuilder& PatchBuilder::set(const char* name, uint8_t value) {
  int index = findModDestination(name);
  if (index < 0) {
    // Only the pointer is kept, so the name must stay alive for as long as firstUnknown() may be
    // read.
    if (!firstUnknown_) firstUnknown_ = name;
  } else if (index < kVoiceParamCount) {
    voice_[index] = value;
  } else {
    channel_[index - kVoiceParamCount] = value;
  }
  return *this;
}

PatchBuilder& PatchBuilder::route(const char* source, uint8_t amount, const char* destination) {
  int s = findModSource(source);
  int d = findModDestination(destination);
  // Both names are resolved before anything is stored, so a half-known route is not added; when
  // both are bad, the source is the one reported.
  if (s < 0 || d < 0) {
    if (!firstUnknown_) firstUnknown_ = s < 0 ? source : destination;
    return *this;
  }
  return route(s, amount, d);
}

std::vector<uint8_t> PatchBuilder::bytes() const {
  std::vector<uint8_t> out(voice_, voice_ + kVoiceParamCount);
  out.insert(out.end(), channel_, channel_ + kChannelParamCount);
  out.push_back(polyphony_);
  // The count is a single byte: 256 routes would be written as 0 and the synth would apply none.
  // The first 255 added are kept.
  size_t count = routes_.size() > 255 ? 255 : routes_.size();
  out.push_back(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.push_back(routes_[i].source);
    out.push_back(routes_[i].amount);
    out.push_back(routes_[i].destination);
  }
  return out;
}

// ---- PatchTableBuilder --------------------------------------------------------

int PatchTableBuilder::add(const std::vector<uint8_t>& patchBytes) {
  patches_.push_back(patchBytes);
  // The position is the program number because bytes() writes the offsets in the same order.
  return static_cast<int>(patches_.size()) - 1;
}

std::vector<uint8_t> PatchTableBuilder::bytes() const {
  // Reserves the offset slots, so the first record starts at 4 × patches. The synth divides that
  // first offset by 4 to learn how many programs there are, so nothing may be put between the
  // offsets and the records.
  std::vector<uint8_t> out(patches_.size() * 4);
  for (size_t i = 0; i < patches_.size(); ++i) {
    // Taken before the record is appended, while the size is still its start. Records of 90 and 93
    // bytes get offsets 8 and 98.
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(offset >> (8 * b));
    out.insert(out.end(), patches_[i].begin(), patches_[i].end());
  }
  return out;
}

// ---- GlobalsBuilder -------------------------------------------------------------

GlobalsBuilder::GlobalsBuilder() {
  for (int i = 0; i < kGlobalParamCount; ++i) values_[i] = kGlobalParams[i].defaultValue;
}

GlobalsBuilder& GlobalsBuilder::global(int index, uint8_t value) {
  if (index >= 0 && index < kGlobalParamCount) values_[index] = value;
  return *this;
}

GlobalsBuilder& GlobalsBuilder::set(const char* name, uint8_t value) {
  int index = findGlobalParam(name);
  if (index < 0) {
    if (!firstUnknown_) firstUnknown_ = name;
  } else {
    values_[index] = value;
  }
  return *this;
}

// A copy, unlike data(), whose pointer shows later changes and dies with the builder.
std::vector<uint8_t> GlobalsBuilder::bytes() const {
  return std::vector<uint8_t>(values_, values_ + kGlobalParamCount);
}

}  // namespace patch
