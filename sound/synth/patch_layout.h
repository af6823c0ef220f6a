// The byte layout of synth patches, patch tables and global parameters, by name.
//
// A patch is 59 voice parameter bytes, 29 channel parameter bytes, a
// polyphony byte, a modulation count and that many three-byte ModRoutes
// (source, amount, destination). A patch table is one u32 offset per program
// (little-endian, relative to the table start) followed by the patch records.
// The song has 22 global parameter bytes besides.
//
// Everything here is a table so that tools (the song compiler) and tests can
// write patches as `builder.set("filter1.cutoff", 90)` and
// `builder.route("lfo1", 96, "osc1.detune")` instead of byte offsets. The
// builders use std::vector and are meant for tools and tests, never for the
// audio path.
#pragma once

#include <cstdint>
#include <vector>

namespace patch {

// ---- voice parameters (patch bytes 0-58) ---------------------------------

enum VoiceParam : int {
  kPan = 0,
  kTranspose = 1,
  kOsc1 = 2,  // first of 6: mode, ring, transpose, detune, color, volume
  kOsc2 = 8,
  kOsc3 = 14,
  kFilter1 = 20,  // first of 3: mode, cutoff, resonance
  kFilter2 = 23,
  kRouting = 26,  // 0 filter 1 only, 1 serial, 2 parallel
  kBalance = 27,
  kShaper = 28,  // first of 4: mode, input gain, parameter 1, parameter 2
  kEnv1 = 32,    // first of 6: attack, decay, sustain, sustain time, release, amplify
  kEnv2 = 38,
  kLfo1 = 44,  // first of 7: mode, key sync, envelope mode, rate, phase, polarity, amplify
  kLfo2 = 51,
  kKeySync = 58,
  kVoiceParamCount = 59,
};

// Offsets inside one oscillator, filter, shaper, envelope or LFO group.
enum OscField : int { kOscMode, kOscRing, kOscTranspose, kOscDetune, kOscColor, kOscVolume };
enum FilterField : int { kFilterMode, kFilterCutoff, kFilterResonance };
enum ShaperField : int { kShaperMode, kShaperInputGain, kShaperParam1, kShaperParam2 };
enum EnvField : int {
  kEnvAttack,
  kEnvDecay,
  kEnvSustain,
  kEnvSustainTime,
  kEnvRelease,
  kEnvAmplify
};
enum LfoField : int {
  kLfoMode,
  kLfoKeySync,
  kLfoEnvelopeMode,
  kLfoRate,
  kLfoPhase,
  kLfoPolarity,
  kLfoAmplify
};

constexpr int kOscStride = 6;
constexpr int kFilterStride = 3;
constexpr int kEnvStride = 6;
constexpr int kLfoStride = 7;

// ---- channel parameters (patch bytes 59-87) ------------------------------

enum ChannelParam : int {
  kVolume = 0,
  kAuxAReceive = 1,
  kAuxBReceive = 2,
  kAuxASend = 3,
  kAuxBSend = 4,
  kReverbSend = 5,
  kDelaySend = 6,
  kEffectOrder = 7,  // 0 shaper before chorus, otherwise chorus first
  kBassBoost = 8,
  kChannelShaper = 9,  // first of 4, as the voice shaper
  kChorus = 13,        // first of 7, as the ModDelay fields below
  kCompressor = 20,    // first of 9, as the compressor fields below
  kChannelParamCount = 29,
};

enum DelayField : int {
  kDelayAmount,
  kDelayFeedback,
  kDelayLeftLength,
  kDelayRightLength,
  kDelayRate,
  kDelayDepth,
  kDelayStereoPhase
};
enum CompressorField : int {
  kCompMode,
  kCompStereo,
  kCompAutoGain,
  kCompLookAhead,
  kCompThreshold,
  kCompRatio,
  kCompAttack,
  kCompRelease,
  kCompOutputGain
};

// ---- global parameters (22 song bytes) -----------------------------------

enum GlobalParam : int {
  kReverbTime = 0,
  kReverbDamping = 1,
  kReverbLowCut = 2,
  kReverbVolume = 3,
  kGlobalDelay = 4,  // first of 7, as DelayField
  kLowCut = 11,
  kHighCut = 12,
  kMasterCompressor = 13,  // first of 9, as CompressorField
  kGlobalParamCount = 22,
};

// ---- patch record layout -------------------------------------------------

constexpr int kChannelParamOffset = kVoiceParamCount;                    // byte 59
constexpr int kPolyphonyOffset = kVoiceParamCount + kChannelParamCount;  // byte 88
constexpr int kModCountOffset = kPolyphonyOffset + 1;                    // byte 89
constexpr int kRoutesOffset = kModCountOffset + 1;                       // byte 90
constexpr int kRouteSize = 3;

// ModRoute sources. Every value from 12 up reads the keyboard.
enum ModSource : int {
  kSourceVelocity = 0,
  kSourceController1 = 1,  // controllers 1-7 are sources 1-7
  kSourceEnv1 = 8,
  kSourceEnv2 = 9,
  kSourceLfo1 = 10,
  kSourceLfo2 = 11,
  kSourceKeyboard = 12,
};

// ModRoute destinations: 0-58 voice parameters, 59-87 channel parameters,
// anything from 88 up is ignored by the synth.
constexpr int kFirstChannelDestination = kVoiceParamCount;
constexpr int kDestinationCount = kVoiceParamCount + kChannelParamCount;

// Amount byte 64 is no modulation; the source is scaled by (amount - 64) / 64.
constexpr int kAmountZero = 64;

// ---- names ----------------------------------------------------------------

// One named byte of a layout, with the value a new builder starts from.
struct ParamInfo {
  const char* name;
  uint8_t defaultValue;
};

// Tables indexed by VoiceParam, ChannelParam and GlobalParam. Names are
// "group.field" ("osc2.color", "env1.attack", "chorus.depth",
// "compressor.threshold", "reverb.time"), single words where there is no
// group ("pan", "routing", "volume", "lowCut").
extern const ParamInfo kVoiceParams[kVoiceParamCount];
extern const ParamInfo kChannelParams[kChannelParamCount];
extern const ParamInfo kGlobalParams[kGlobalParamCount];
// Indexed by ModSource 0-12: "velocity", "controller1" ... "controller7",
// "env1", "env2", "lfo1", "lfo2", "keyboard".
constexpr int kNamedSourceCount = 13;
extern const char* const kModSourceNames[kNamedSourceCount];

// Name lookups; -1 when the name is unknown.
int findVoiceParam(const char* name);
int findChannelParam(const char* name);
int findGlobalParam(const char* name);
int findModSource(const char* name);
// A ModRoute destination: a voice parameter name gives 0-58; a channel
// parameter written "channel.<name>" ("channel.volume") gives 59-87.
int findModDestination(const char* name);

// ---- builders -------------------------------------------------------------

struct ModRoute {
  uint8_t source;
  uint8_t amount;  // 64 = none
  uint8_t destination;
};

class PatchBuilder {
 public:
  // Starts from the table defaults: centred, untransposed, every oscillator,
  // filter, shaper, chorus and compressor off, full channel volume,
  // polyphony 1, no routes.
  PatchBuilder();

  PatchBuilder& voice(int index, uint8_t value);
  PatchBuilder& channel(int index, uint8_t value);
  PatchBuilder& polyphony(uint8_t voices);
  PatchBuilder& route(int source, uint8_t amount, int destination);

  // By name: voice parameter names, or "channel.<name>" for channel
  // parameters. An unknown name changes nothing and is remembered, so that a
  // chain of calls can be checked once with valid().
  PatchBuilder& set(const char* name, uint8_t value);
  PatchBuilder& route(const char* source, uint8_t amount, const char* destination);
  bool valid() const { return firstUnknown_ == nullptr; }
  const char* firstUnknown() const { return firstUnknown_; }  // the first bad name

  uint8_t voiceValue(int index) const { return voice_[index]; }
  uint8_t channelValue(int index) const { return channel_[index]; }

  // The patch record: 90 + 3 × routes bytes. At most 255 routes fit.
  std::vector<uint8_t> bytes() const;

 private:
  uint8_t voice_[kVoiceParamCount];
  uint8_t channel_[kChannelParamCount];
  uint8_t polyphony_ = 1;
  std::vector<ModRoute> routes_;
  const char* firstUnknown_ = nullptr;
};

class PatchTableBuilder {
 public:
  // Returns the program number of the added patch.
  int add(const std::vector<uint8_t>& patchBytes);
  int add(const PatchBuilder& patch) { return add(patch.bytes()); }
  // u32 little-endian offsets from the table start, then the records.
  std::vector<uint8_t> bytes() const;

 private:
  std::vector<std::vector<uint8_t>> patches_;
};

class GlobalsBuilder {
 public:
  GlobalsBuilder();  // table defaults: reverb and delay silent, cuts open, compressor off
  GlobalsBuilder& global(int index, uint8_t value);
  GlobalsBuilder& set(const char* name, uint8_t value);  // unknown names as PatchBuilder
  bool valid() const { return firstUnknown_ == nullptr; }
  const char* firstUnknown() const { return firstUnknown_; }
  const uint8_t* data() const { return values_; }
  std::vector<uint8_t> bytes() const;

 private:
  uint8_t values_[kGlobalParamCount];
  const char* firstUnknown_ = nullptr;
};

}  // namespace patch
