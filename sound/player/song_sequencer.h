// Turns a parsed song into the synth's event bytes, one scheduled tick at a
// time, and says how many samples lie between two ticks.
//
// The sequencer knows nothing of audio: the song player asks it for a tick's
// events, hands them to the synth and renders the samples in between. All
// state is fixed-size; nothing is allocated.
#pragma once

#include <cstdint>

#include "sound/player/song_layout.h"

constexpr uint32_t kNoTick = 0xFFFFFFFF;
constexpr int kEventBufferSize = 4096;
constexpr uint8_t kEventsEnd = 0xFD;

class SongSequencer {
 public:
  // Back to tick 0 with every running value 0, at 120 beats per minute until
  // the song's first tempo event. `layout` must stay valid while in use.
  void reset(const SongLayout* layout, uint32_t sampleRate);

  // Moves to the next event tick and writes every event due there into
  // `events` (kEventBufferSize bytes), closed by kEventsEnd. Returns false
  // when no further event is scheduled: the score has ended.
  bool tick(uint8_t* events);

  // Samples from the current tick to the next event tick. The division's
  // remainder is carried over, so the long-run tempo is exact; call it once
  // per tick.
  uint32_t samplesToNextTick();

  uint32_t currentTick() const { return currentTick_; }
  uint32_t nextEventTick() const { return nextEventTick_; }
  uint32_t samplesPerBeatScaled() const { return samplesPerBeatScaled_; }
  uint32_t numerator() const { return numerator_; }
  uint32_t denominator() const { return denominator_; }

 private:
  struct Cursor {
    uint32_t index;      // next event of the stream
    uint32_t nextTick;   // tick of that event
    uint8_t running[2];  // running value bytes; values are sent as running sums
  };

  void runTempo();
  void runChannel(int channel);
  // Emits the due events of one stream: at most one, except for notes.
  void runStream(int channel, int stream);
  bool emit(uint8_t status, const uint8_t* data, int count);
  void consider(uint32_t tick) {
    if (tick < nextEventTick_) nextEventTick_ = tick;
  }

  const SongLayout* layout_ = nullptr;
  uint32_t sampleRate_ = 0;
  uint32_t tickDivisor_ = 1;  // ticksPerBeat × 10000
  Cursor tempo_{};
  Cursor cursors_[kSongChannels][kChannelStreamCount]{};
  uint32_t currentTick_ = 0;
  uint32_t nextEventTick_ = kNoTick;
  uint32_t samplesPerBeatScaled_ = 0;  // samples per beat × 10000
  uint32_t remainder_ = 0;             // below tickDivisor_
  uint32_t numerator_ = 4, denominator_ = 4, thirtySeconds_ = 8;

  // Filling of the current tick's buffer.
  uint8_t* out_ = nullptr;
  int outLength_ = 0;
  uint8_t lastStatus_ = 0;  // 0 = none yet in this tick
};
