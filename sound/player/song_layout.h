// The byte layout of a song (SongData) and its bounded parser.
//
// A song is a header, a tempo stream, 16 channel blocks of event streams,
// the global synth parameters, the patch table and an optional block of
// speech texts. Every event stream stores its fields as byte planes: all
// delta-low bytes, then all delta-middle bytes, and so on. The parser only
// records where things are; it keeps pointers into the song and copies
// nothing, so the song's bytes must outlive whatever uses the layout.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSongChannels = 16;
constexpr int kControllerStreams = 7;  // controllers 1 to 7
constexpr uint32_t kMaxGlobalsSize = 16384;
constexpr uint32_t kMaxPatchSize = 1048576;
constexpr uint32_t kMaxSpeechSize = 8192;  // a speech block is 1 to 8191 bytes
constexpr int kSpeechTextSlots = 256;
constexpr int kSynthGlobalBytes = 22;

// The ten streams of a channel, in the order one tick visits them.
enum ChannelStream : int {
  kProgramStream = 0,
  kFirstControllerStream = 1,  // controller n is stream n
  kBendStream = 8,
  kNoteStream = 9,
  kChannelStreamCount = 10,
};

// Value bytes per event (after the three delta bytes).
constexpr int kStreamValueBytes[kChannelStreamCount] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2};

struct EventStream {
  const uint8_t* planes = nullptr;  // 3 delta planes, then the value planes
  uint32_t count = 0;

  uint32_t delta(uint32_t i) const {
    return planes[i] | (planes[count + i] << 8) | (planes[2 * count + i] << 16);
  }
  uint8_t value(int field, uint32_t i) const { return planes[(3 + field) * count + i]; }
};

// One tempo event: microseconds per beat and the time signature.
struct TempoValue {
  uint32_t microsPerBeat;
  uint8_t numerator, denominator, thirtySecondsPerBeat;
};

struct TempoStream {
  const uint8_t* planes = nullptr;  // 3 delta planes, n × u32, 3 byte planes
  uint32_t count = 0;

  uint32_t delta(uint32_t i) const {
    return planes[i] | (planes[count + i] << 8) | (planes[2 * count + i] << 16);
  }
  TempoValue value(uint32_t i) const;
};

struct SongLayout {
  uint32_t ticksPerBeat = 0;
  uint32_t songLength = 0;  // in ticks; stored, playback does not need it
  TempoStream tempo;
  bool channelUsed[kSongChannels] = {};  // noteCount > 0
  EventStream streams[kSongChannels][kChannelStreamCount];
  const uint8_t* globals = nullptr;
  uint32_t globalsSize = 0;
  const uint8_t* patches = nullptr;
  uint32_t patchSize = 0;
  // Texts of the speech block, or the built-in one-space text.
  const char* speechTexts[kSpeechTextSlots] = {};
};

// The text used for every speech slot the song does not fill.
extern const char kDefaultSpeechText[];

enum class SongError {
  None,
  Truncated,        // a count, stream or block runs past the end of the bytes
  BadTicksPerBeat,  // 0, or too large for the tick-length arithmetic
  GlobalsTooLarge,  // above kMaxGlobalsSize
  PatchesTooLarge,  // above kMaxPatchSize
  BadPatchTable,    // offsets or records that would make the synth read past the table
};

const char* songErrorText(SongError error);

// Parses `size` bytes. Nothing past bytes + size is ever read, and nothing
// the layout points at (streams, patch records, texts) extends past it.
SongError parseSong(const uint8_t* bytes, size_t size, SongLayout* layout);

// Checks a patch table as the synth will walk it: the offset table, each
// record's fixed part and its modulation routes all lie inside the table.
bool patchTableIsSound(const uint8_t* table, uint32_t size);
