// The spoken syllables against the music, and the chord changes as heard.
#include "tools/song/mix_checks.h"

#include <algorithm>
#include <cmath>

#include "tools/song/chord_report.h"
#include "tools/song/song_time.h"

namespace mix {

namespace {

constexpr double kVowelLowHz = 200, kVowelHighHz = 1000;  // where a vowel's first formant is
constexpr double kVowelReached = 0.25;                    // of the syllable's loudest, -6 dB
constexpr double kChromaLowHz = 130, kChromaHighHz = 4000;

// Rounds to the nearest sample, so a time that floating point leaves a hair below a sample does
// not slip back by one; 0.5 s at 44100 Hz gives 22050.
long sampleAt(double seconds, uint32_t rate) {
  return std::lround(seconds * rate);
}

// Where the syllable's vowel first reaches full voice: the first short
// frame whose low-band energy is within 6 dB of the loudest of the note.
double vowelTime(const Audio& solo, long begin, long end) {
  Spectra s(1024, 128);
  std::vector<double> energy;
  for (long at = begin; at < end; at += s.hop())
    energy.push_back(bandEnergy(s, solo.mono, solo.rate, at, at + 1, kVowelLowHz, kVowelHighHz));
  // A note too short to span a sample gives no frames. Its own start is returned here, since the
  // maximum of an empty list could not be dereferenced below.
  if (energy.empty()) return double(begin) / solo.rate;
  // The threshold is relative to this note's own peak, so a quiet syllable is timed like a loud
  // one. In a silent note the peak is 0, nothing is below it, and the note's start is returned.
  const double loudest = *std::max_element(energy.begin(), energy.end());
  size_t i = 0;
  while (i + 1 < energy.size() && energy[i] < kVowelReached * loudest) ++i;
  return double(begin + long(i) * s.hop()) / solo.rate;
}

// Rounds the time down to an eighth, then picks between that one and the next. With 480 ticks per
// beat an eighth is 240 ticks, so tick 700 lies between 480 and 720, and at a steady tempo 720
// wins.
uint32_t nearestEighth(const score::SongClock& clock, uint32_t ticksPerBeat, double seconds) {
  const uint32_t eighth = ticksPerBeat / 2;
  const uint32_t before = clock.tickAt(seconds) / eighth * eighth;
  const uint32_t after = before + eighth;
  // Distances are compared in seconds, not ticks, so a tempo change between the two eighths is
  // respected. A tie goes to the earlier one.
  return seconds - clock.seconds(before) <= clock.seconds(after) - seconds ? before : after;
}

// Bit n of chordTones stands for pitch class n: a chord of classes 0, 4 and 7 is 145. With 3 units
// of energy on those classes and 1 elsewhere the share is 0.25; silence counts as 0.
double offShare(Spectra& s, const Audio& a, long begin, long end, int chordTones) {
  double energy[12], off = 0, total = 0;
  pitchClassEnergy(s, a.mono, a.rate, begin, end, kChromaLowHz, kChromaHighHz, energy);
  for (int pc = 0; pc < 12; ++pc) {
    total += energy[pc];
    if (!(chordTones >> pc & 1)) off += energy[pc];
  }
  return total > 0 ? off / total : 0;
}

}  // namespace

std::vector<Syllable> measureSyllables(const Audio& music, const Audio& solo,
                                       const score::Score& song, int channel) {
  std::vector<Syllable> out;
  const score::SongClock clock(song);
  Spectra spectra(2048, 512);
  for (const score::NoteSpan& n : score::noteSpans(song.channels[channel])) {
    Syllable s{};
    s.tick = n.start;
    s.start = clock.seconds(n.start);
    s.end = clock.seconds(n.end);
    // The sample range is worked out at the solo's rate but also cuts the music below, so both
    // renders must share one sample rate and start at the same moment.
    const long begin = sampleAt(s.start, solo.rate), end = sampleAt(s.end, solo.rate);
    s.vowel = vowelTime(solo, begin, end);
    s.gridTick = nearestEighth(clock, song.ticksPerBeat, s.vowel);
    // Positive means late: a vowel at 1.03 s against an eighth at 1.00 s gives +0.03, inside
    // kVowelSlack.
    s.vowelFromGrid = s.vowel - clock.seconds(s.gridTick);
    const double v =
        bandEnergy(spectra, solo.mono, solo.rate, begin, end, kSpeechLowHz, kSpeechHighHz);
    const double m =
        bandEnergy(spectra, music.mono, music.rate, begin, end, kSpeechLowHz, kSpeechHighHz);
    // Without music there is nothing to divide by; 300 dB stands for "far above" and passes the
    // minimum ratio.
    s.ratioDb = m > 0 ? decibels(v / m) : 300;
    out.push_back(s);
  }
  return out;
}

std::vector<Change> measureChanges(const Audio& audio, const score::Score& song,
                                   const bool pitched[16]) {
  std::vector<Change> out;
  const std::vector<score::BarHarmony> bars = score::analyseHarmony(song, pitched);
  const score::SongClock clock(song);
  Spectra spectra(8192, 1024);
  for (size_t b = 1; b < bars.size(); ++b) {
    const score::BarHarmony &before = bars[b - 1], &bar = bars[b];
    // A "-" bar breaks the chain on both sides: C, -, G yields no change at all, as C is never
    // compared with G across the gap.
    if (bar.chord == before.chord || bar.chord == "-" || before.chord == "-") continue;
    const uint32_t start = clock.barTick(bar.bar);
    const long barStart = sampleAt(clock.seconds(start), audio.rate);
    // The bar is split one beat in. At 480 ticks and 4 beats, bar index 2 runs from 3840 to 5760
    // and splits at 4320.
    const long secondBeat = sampleAt(clock.seconds(start + song.ticksPerBeat), audio.rate);
    const long barEnd = sampleAt(clock.seconds(clock.barTick(bar.bar + 1)), audio.rate);
    Change c{bar.bar, before.chord, bar.chord, 0, 0};
    c.firstBeatOff = offShare(spectra, audio, barStart, secondBeat, bar.chordTones);
    c.restOff = offShare(spectra, audio, secondBeat, barEnd, bar.chordTones);
    out.push_back(c);
  }
  return out;
}

}  // namespace mix
