// Bar and beat of the song at a song time, from the song's tempo stream:
// the player starts at 120 beats per minute in 4/4 and takes each tempo
// event at its tick, so the same steps give the position here.
#pragma once

#include <cstdint>

struct SongLayout;

struct SongPosition {
  uint32_t bar = 1;   // from 1
  uint32_t beat = 1;  // from 1, within the bar
};

class SongBeats {
 public:
  static constexpr int kMaxTempos = 16;  // tempo events taken from the song

  // Reads the tempo events of a parsed song (up to kMaxTempos).
  void read(const SongLayout& layout);
  SongPosition at(double seconds) const;

 private:
  struct Segment {
    double startSeconds;
    double startBeats;
    double secondsPerBeat;
    uint32_t beatsPerBar;
    double barAtStart;  // bars completed before the segment
  };
  Segment segments_[kMaxTempos + 1] = {{0, 0, 0.5, 4, 0}};
  int count_ = 1;
};
