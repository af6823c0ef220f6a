// Tick scheduling of the song: which events are due, in which order, and
// how long to wait for the next ones.
#include "sound/player/song_sequencer.h"

namespace {

// Status bytes per stream; the channel is added to them.
constexpr uint8_t kStatusProgram = 0xC0;
constexpr uint8_t kStatusController = 0xB0;
constexpr uint8_t kStatusBend = 0xE0;
constexpr uint8_t kStatusNote = 0x90;

}  // namespace

void SongSequencer::reset(const SongLayout* layout, uint32_t sampleRate) {
  layout_ = layout;
  sampleRate_ = sampleRate;
  tickDivisor_ = layout->ticksPerBeat * 10000;
  currentTick_ = 0;
  nextEventTick_ = kNoTick;
  tempo_ = Cursor{};
  tempo_.nextTick = kNoTick;
  if (layout->tempo.count > 0) {
    tempo_.nextTick = layout->tempo.delta(0);
    consider(tempo_.nextTick);
  }
  for (int c = 0; c < kSongChannels; ++c) {
    for (int s = 0; s < kChannelStreamCount; ++s) {
      Cursor& cursor = cursors_[c][s];
      cursor = Cursor{};
      cursor.nextTick = kNoTick;
      const EventStream& stream = layout->streams[c][s];
      if (layout->channelUsed[c] && stream.count > 0) {
        cursor.nextTick = stream.delta(0);
        consider(cursor.nextTick);
      }
    }
  }
  // 120 beats per minute: half a second per beat.
  samplesPerBeatScaled_ = sampleRate * 5000;
  numerator_ = 4;
  denominator_ = 4;
  thirtySeconds_ = 8;
  remainder_ = 0;
}

bool SongSequencer::tick(uint8_t* events) {
  currentTick_ = nextEventTick_;
  nextEventTick_ = kNoTick;
  out_ = events;
  outLength_ = 0;
  lastStatus_ = 0;
  runTempo();
  for (int c = 0; c < kSongChannels; ++c) {
    if (layout_->channelUsed[c]) runChannel(c);
  }
  out_[outLength_++] = kEventsEnd;
  return nextEventTick_ != kNoTick;
}

void SongSequencer::runTempo() {
  const TempoStream& stream = layout_->tempo;
  if (tempo_.index < stream.count && tempo_.nextTick == currentTick_) {
    TempoValue v = stream.value(tempo_.index);
    samplesPerBeatScaled_ = (sampleRate_ / 100) * v.microsPerBeat;
    numerator_ = v.numerator;
    denominator_ = v.denominator;
    thirtySeconds_ = v.thirtySecondsPerBeat;
    if (++tempo_.index < stream.count) tempo_.nextTick = currentTick_ + stream.delta(tempo_.index);
  }
  if (tempo_.index < stream.count) consider(tempo_.nextTick);
}

void SongSequencer::runChannel(int channel) {
  runStream(channel, kProgramStream);
  for (int c = 0; c < kControllerStreams; ++c) runStream(channel, kFirstControllerStream + c);
  runStream(channel, kBendStream);
  runStream(channel, kNoteStream);
}

void SongSequencer::runStream(int channel, int s) {
  const EventStream& stream = layout_->streams[channel][s];
  Cursor& cursor = cursors_[channel][s];
  // Only notes may send several events of one stream in one tick; a later
  // program change, controller or bend at the same tick waits for the next,
  // immediately following tick.
  const bool many = s == kNoteStream;
  do {
    if (cursor.index >= stream.count || cursor.nextTick != currentTick_) break;
    uint8_t data[3];
    int n = 0;
    uint8_t status;
    if (s == kProgramStream) {
      status = kStatusProgram;
    } else if (s == kBendStream) {
      status = kStatusBend;
    } else if (s == kNoteStream) {
      status = kStatusNote;
    } else {
      status = kStatusController;
      data[n++] = static_cast<uint8_t>(s);  // controller number 1 to 7
    }
    uint8_t next[2];
    for (int f = 0; f < kStreamValueBytes[s]; ++f) {
      next[f] = static_cast<uint8_t>(cursor.running[f] + stream.value(f, cursor.index));
      data[n++] = next[f];
    }
    // A full buffer leaves the event due: it goes out in the next tick.
    if (!emit(static_cast<uint8_t>(status + channel), data, n)) break;
    for (int f = 0; f < kStreamValueBytes[s]; ++f) cursor.running[f] = next[f];
    if (++cursor.index < stream.count) cursor.nextTick = currentTick_ + stream.delta(cursor.index);
  } while (many);
  if (cursor.index < stream.count) consider(cursor.nextTick);
}

bool SongSequencer::emit(uint8_t status, const uint8_t* data, int count) {
  const bool newStatus = status != lastStatus_;
  const int needed = count + (newStatus ? 1 : 0);
  if (outLength_ + needed > kEventBufferSize - 1) return false;  // keep room for the end mark
  if (newStatus) out_[outLength_++] = status;
  lastStatus_ = status;
  for (int i = 0; i < count; ++i) out_[outLength_++] = data[i];
  return true;
}

uint32_t SongSequencer::samplesToNextTick() {
  const uint32_t delta = nextEventTick_ - currentTick_;
  const uint64_t product = static_cast<uint64_t>(delta) * samplesPerBeatScaled_;
  uint32_t samples = static_cast<uint32_t>(product / tickDivisor_);
  // The fractions of a sample add up and become whole samples, so that the
  // song keeps its tempo over any length.
  uint64_t remainder = remainder_ + product % tickDivisor_;
  if (remainder >= tickDivisor_) {
    remainder -= tickDivisor_;
    ++samples;
  }
  remainder_ = static_cast<uint32_t>(remainder);
  return samples;
}
