// Bounded parsing of SongData.
//
// The format trusts its own counts; this parser does not. Every count is
// checked against the bytes that are left before anything is recorded, so a
// truncated or hostile song is refused instead of being read out of bounds
// later by the sequencer, the synth or the speech synthesizer.
#include "sound/player/song_layout.h"

#include <cstring>

const char kDefaultSpeechText[] = " ";

namespace {

// A patch table holding one all-zero patch: polyphony 0, so notes are
// ignored and the synth stays silent. Stands in when a song has no patches,
// because the synth reads a channel's patch every control frame.
const uint8_t kSilentPatchTable[4 + 90] = {4, 0, 0, 0};

uint32_t readU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A read cursor that refuses to move past the end.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : p_(bytes), left_(size) {}

  bool u32(uint32_t* out) {
    if (left_ < 4) return false;
    *out = readU32(p_);
    p_ += 4;
    left_ -= 4;
    return true;
  }
  // Takes count × unit bytes, returning where they start.
  bool take(uint64_t count, uint64_t unit, const uint8_t** start) {
    uint64_t bytes = count * unit;  // counts are u32 and units small: no overflow
    if (bytes > left_) return false;
    *start = p_;
    p_ += bytes;
    left_ -= static_cast<size_t>(bytes);
    return true;
  }
  const uint8_t* position() const { return p_; }

 private:
  const uint8_t* p_;
  size_t left_;
};

bool readStream(ByteReader& in, int valueBytes, EventStream* stream) {
  uint32_t count;
  if (!in.u32(&count)) return false;
  stream->count = count;
  return in.take(count, 3 + valueBytes, &stream->planes);
}

bool readChannel(ByteReader& in, SongLayout* layout, int channel) {
  EventStream* streams = layout->streams[channel];
  // The note stream comes first in the song although a tick visits it last;
  // a channel without notes is only its 4-byte count.
  uint32_t noteCount;
  if (!in.u32(&noteCount)) return false;
  if (noteCount == 0) return true;
  layout->channelUsed[channel] = true;
  streams[kNoteStream].count = noteCount;
  if (!in.take(noteCount, 3 + kStreamValueBytes[kNoteStream], &streams[kNoteStream].planes)) {
    return false;
  }
  if (!readStream(in, kStreamValueBytes[kProgramStream], &streams[kProgramStream])) return false;
  if (!readStream(in, kStreamValueBytes[kBendStream], &streams[kBendStream])) return false;
  for (int c = 0; c < kControllerStreams; ++c) {
    int s = kFirstControllerStream + c;
    if (!readStream(in, kStreamValueBytes[s], &streams[s])) return false;
  }
  return true;
}

// Fills the text slots from a speech block of `size` bytes at `block`.
// Slots whose offset leaves the block, or whose text has no terminator
// inside it, keep the built-in text.
void readSpeechTexts(const uint8_t* block, uint32_t size, SongLayout* layout) {
  if (size < 4) return;
  uint32_t count = readU32(block);
  uint32_t fitting = (size - 4) / 4;
  if (count > fitting) count = fitting;
  if (count > kSpeechTextSlots) count = kSpeechTextSlots;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t offset = readU32(block + 4 + 4 * i);
    if (offset >= size) continue;
    const void* end = std::memchr(block + offset, 0, size - offset);
    if (end) layout->speechTexts[i] = reinterpret_cast<const char*>(block + offset);
  }
}

}  // namespace

TempoValue TempoStream::value(uint32_t i) const {
  TempoValue v;
  v.microsPerBeat = readU32(planes + 3 * count + 4 * i);
  const uint8_t* sig = planes + 7 * count;
  v.numerator = sig[i];
  v.denominator = sig[count + i];
  v.thirtySecondsPerBeat = sig[2 * count + i];
  return v;
}

const char* songErrorText(SongError error) {
  switch (error) {
    case SongError::None:
      return "no error";
    case SongError::Truncated:
      return "the song ends inside a count, stream or block";
    case SongError::BadTicksPerBeat:
      return "ticks per beat is 0 or too large";
    case SongError::GlobalsTooLarge:
      return "the global parameter block is larger than 16384 bytes";
    case SongError::PatchesTooLarge:
      return "the patch table is larger than 1048576 bytes";
    case SongError::BadPatchTable:
      return "the patch table points outside itself";
  }
  return "unknown error";
}

bool patchTableIsSound(const uint8_t* table, uint32_t size) {
  constexpr uint32_t kFixedPatchBytes = 90;  // voice, channel, polyphony, route count
  if (size < 4) return false;
  uint32_t first = readU32(table);
  if (first < 4 || first % 4 != 0 || first > size) return false;
  uint32_t programs = first / 4;
  for (uint32_t i = 0; i < programs; ++i) {
    uint64_t offset = readU32(table + 4 * i);
    if (offset + kFixedPatchBytes > size) return false;
    uint64_t routes = table[offset + kFixedPatchBytes - 1];
    if (offset + kFixedPatchBytes + 3 * routes > size) return false;
  }
  return true;
}

SongError parseSong(const uint8_t* bytes, size_t size, SongLayout* layout) {
  *layout = SongLayout();
  for (auto& text : layout->speechTexts) text = kDefaultSpeechText;
  if (!bytes) return SongError::Truncated;
  ByteReader in(bytes, size);

  uint32_t tempoCount;
  if (!in.u32(&layout->ticksPerBeat) || !in.u32(&layout->songLength) || !in.u32(&tempoCount)) {
    return SongError::Truncated;
  }
  // The tick length divides by ticksPerBeat × 10000 in 32 bits.
  if (layout->ticksPerBeat == 0 || layout->ticksPerBeat > UINT32_MAX / 10000) {
    return SongError::BadTicksPerBeat;
  }
  layout->tempo.count = tempoCount;
  if (!in.take(tempoCount, 10, &layout->tempo.planes)) return SongError::Truncated;

  for (int c = 0; c < kSongChannels; ++c) {
    if (!readChannel(in, layout, c)) return SongError::Truncated;
  }

  if (!in.u32(&layout->globalsSize)) return SongError::Truncated;
  if (layout->globalsSize > kMaxGlobalsSize) return SongError::GlobalsTooLarge;
  if (!in.take(layout->globalsSize, 1, &layout->globals)) return SongError::Truncated;

  if (!in.u32(&layout->patchSize)) return SongError::Truncated;
  if (layout->patchSize > kMaxPatchSize) return SongError::PatchesTooLarge;
  if (!in.take(layout->patchSize, 1, &layout->patches)) return SongError::Truncated;
  if (layout->patchSize == 0) {
    layout->patches = kSilentPatchTable;
    layout->patchSize = sizeof kSilentPatchTable;
  } else if (!patchTableIsSound(layout->patches, layout->patchSize)) {
    return SongError::BadPatchTable;
  }

  uint32_t speechSize;
  if (!in.u32(&speechSize)) return SongError::Truncated;
  if (speechSize >= 1 && speechSize < kMaxSpeechSize) {
    const uint8_t* block;
    if (!in.take(speechSize, 1, &block)) return SongError::Truncated;
    readSpeechTexts(block, speechSize, layout);
  }
  return SongError::None;
}
