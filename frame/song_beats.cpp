// Song position from the tempo stream.
#include "frame/song_beats.h"

#include <cmath>

#include "sound/player/song_layout.h"

void SongBeats::read(const SongLayout& layout) {
  count_ = 1;
  segments_[0] = Segment{0, 0, 0.5, 4, 0};
  // Without a tick scale no event can be placed, so the default segment stands alone: 0.5 s per
  // beat in 4/4.
  if (layout.ticksPerBeat == 0) return;
  uint32_t tick = 0;
  for (uint32_t i = 0; i < layout.tempo.count && count_ <= kMaxTempos; ++i) {
    tick += layout.tempo.delta(i);
    const TempoValue v = layout.tempo.value(i);
    const Segment& last = segments_[count_ - 1];
    const double beats = static_cast<double>(tick) / layout.ticksPerBeat;
    // Built aside, because last may be the very slot that is overwritten. With 0.4 s per beat in
    // 4/4 up to an event at beat 8, the new segment starts at 3.2 s with 2 bars behind it.
    Segment s;
    s.startBeats = beats;
    s.startSeconds = last.startSeconds + (beats - last.startBeats) * last.secondsPerBeat;
    s.secondsPerBeat = v.microsPerBeat * 1e-6;
    s.beatsPerBar = v.numerator ? v.numerator : 4;
    s.barAtStart = last.barAtStart + (beats - last.startBeats) / last.beatsPerBar;
    // An event at the very start replaces the player's default.
    if (beats == last.startBeats) --count_;
    segments_[count_++] = s;
  }
}

SongPosition SongBeats::at(double seconds) const {
  // Written this way round so that NaN, like zero and negative times, gives bar 1, beat 1.
  if (!(seconds > 0.0)) return SongPosition();
  int i = count_ - 1;
  while (i > 0 && segments_[i].startSeconds > seconds) --i;
  const Segment& s = segments_[i];
  const double beats = (seconds - s.startSeconds) / s.secondsPerBeat;
  const double bars = s.barAtStart + beats / s.beatsPerBar;
  SongPosition p;
  p.bar = static_cast<uint32_t>(std::floor(bars)) + 1;
  const double inBar = (bars - std::floor(bars)) * s.beatsPerBar;
  // The nudge lifts a beat that rounding left just short of a whole number; at the very end of a
  // bar it can give beatsPerBar + 1, hence the clamp.
  p.beat = static_cast<uint32_t>(std::floor(inBar + 1e-9)) + 1;
  if (p.beat > s.beatsPerBar) p.beat = s.beatsPerBar;
  return p;
}
