// Bar-by-bar harmony: chord naming by weighted pitch classes and the
// semitone rubs between channels.
#include "tools/song/chord_report.h"

#include <algorithm>
#include <map>

namespace score {

namespace {

struct ChordShape {
  const char* suffix;
  int intervals[4];
  int count;
};

// Triads first: on equal fit the plainer name wins.
const ChordShape kShapes[] = {
    {"", {0, 4, 7}, 3},           {"m", {0, 3, 7}, 3},      {"sus4", {0, 5, 7}, 3},
    {"sus2", {0, 2, 7}, 3},       {"dim", {0, 3, 6}, 3},    {"7", {0, 4, 7, 10}, 4},
    {"maj7", {0, 4, 7, 11}, 4},   {"m7", {0, 3, 7, 10}, 4}, {"add9", {0, 4, 7, 2}, 4},
    {"m(add9)", {0, 3, 7, 2}, 4}, {"6", {0, 4, 7, 9}, 4},
};

const char* const kNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

int shapeBits(const ChordShape& s, int root) {
  int bits = 0;
  for (int i = 0; i < s.count; ++i) bits |= 1 << ((root + s.intervals[i]) % 12);
  return bits;
}

uint32_t overlap(uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
  uint32_t lo = std::max(a0, b0), hi = std::min(a1, b1);
  return hi > lo ? hi - lo : 0;
}

struct Sounding {
  int channel;
  NoteSpan span;
};

// Names the chord that the weighted pitch classes fit best; the lowest
// note of the bar counts as a hint for the root.
// plainOnly limits the choice to triads and suspensions.
void nameChord(const double weight[12], int bassClass, bool plainOnly, BarHarmony* bar) {
  double total = 0;
  for (int pc = 0; pc < 12; ++pc) total += weight[pc];
  if (total <= 0) {
    bar->chord = "-";
    bar->chordTones = 0;
    return;
  }
  double best = -1e300;
  for (const ChordShape& shape : kShapes) {
    if (plainOnly && shape.count > 3) continue;
    for (int root = 0; root < 12; ++root) {
      const int bits = shapeBits(shape, root);
      double fit = 0;
      for (int pc = 0; pc < 12; ++pc) fit += (bits >> pc & 1) ? weight[pc] : -2 * weight[pc];
      if (root == bassClass) fit += 0.25 * total;
      if (shape.count > 3) fit -= 0.1 * total;
      if (fit > best + 1e-9) {
        best = fit;
        bar->chord = std::string(kNames[root]) + shape.suffix;
        bar->chordTones = bits;
      }
    }
  }
}

// Rubs add up over a bar, so that a run of short notes against a held one
// counts as much as one long note.
void findClashes(const std::vector<Sounding>& notes, uint32_t barStart, uint32_t barEnd,
                 BarHarmony* bar) {
  struct Rub {
    Clash clash;
    uint32_t ticks;
  };
  std::map<std::pair<int, int>, Rub> rubs;  // keyed by (channel, pitch class) of both sides
  for (size_t i = 0; i < notes.size(); ++i) {
    for (size_t j = 0; j < notes.size(); ++j) {
      const Sounding &a = notes[i], &b = notes[j];
      if (a.channel >= b.channel) continue;
      const int interval = ((a.span.pitch - b.span.pitch) % 12 + 12) % 12;
      if (interval != 1 && interval != 11) continue;
      const bool bothInChord = (bar->chordTones >> (a.span.pitch % 12) & 1) &&
                               (bar->chordTones >> (b.span.pitch % 12) & 1);
      if (bothInChord) continue;
      const uint32_t start = std::max({a.span.start, b.span.start, barStart});
      const uint32_t end = std::min({a.span.end, b.span.end, barEnd});
      if (end <= start) continue;
      auto key =
          std::make_pair(a.channel * 12 + a.span.pitch % 12, b.channel * 12 + b.span.pitch % 12);
      auto found = rubs.find(key);
      if (found == rubs.end()) {
        rubs[key] = {{a.channel, a.span.pitch, b.channel, b.span.pitch, start}, end - start};
      } else {
        found->second.ticks += end - start;
        found->second.clash.tick = std::min(found->second.clash.tick, start);
      }
    }
  }
  for (const auto& [key, rub] : rubs) {
    if (rub.ticks >= kClashTicks) bar->clashes.push_back(rub.clash);
  }
}

// A channel whose notes lie mostly off the bar's triad plays another chord
// (a bass a bar out of step, an arpeggio in the wrong mode), even when no
// semitone rubs.
void findStrays(const std::vector<Sounding>& notes, uint32_t barStart, uint32_t barEnd, int triad,
                uint32_t ticksPerBeat, BarHarmony* bar) {
  double inside[16] = {}, outside[16] = {};
  for (const Sounding& n : notes) {
    const uint32_t o = overlap(n.span.start, n.span.end, barStart, barEnd);
    (triad >> (n.span.pitch % 12) & 1 ? inside : outside)[n.channel] += o;
  }
  for (int c = 0; c < 16; ++c) {
    if (outside[c] > ticksPerBeat && outside[c] * 2 > inside[c]) bar->strays.push_back(c);
  }
}

}  // namespace

const char* pitchClassName(int pitchClass) {
  return kNames[((pitchClass % 12) + 12) % 12];
}

std::vector<NoteSpan> noteSpans(const Channel& channel) {
  std::vector<NoteSpan> spans;
  std::map<int, std::vector<size_t>> open;  // pitch -> indexes of unreleased spans, oldest first
  for (const StreamEvent& e : channel.notes) {
    if (e.b != 0) {
      open[e.a].push_back(spans.size());
      spans.push_back({e.tick, e.tick, e.a});
    } else if (!open[e.a].empty()) {
      spans[open[e.a].front()].end = e.tick;
      open[e.a].erase(open[e.a].begin());
    }
  }
  return spans;
}

std::vector<BarHarmony> analyseHarmony(const Score& score, const bool pitched[16]) {
  const uint32_t barTicks = score.ticksPerBeat * score.beatsPerBar;
  std::vector<Sounding> all;
  for (int c = 0; c < 16; ++c) {
    if (!pitched[c]) continue;
    for (const NoteSpan& s : noteSpans(score.channels[c])) {
      all.push_back({c, s});
    }
  }
  std::vector<BarHarmony> bars;
  const uint32_t barCount = songLength(score) / barTicks + 1;
  for (uint32_t b = 0; b < barCount; ++b) {
    const uint32_t start = b * barTicks, end = start + barTicks;
    BarHarmony bar{};
    bar.bar = b;
    double weight[12] = {};
    int lowest = 128;
    std::vector<Sounding> here;
    for (const Sounding& n : all) {
      const uint32_t o = overlap(n.span.start, n.span.end, start, end);
      if (o == 0) continue;
      here.push_back(n);
      weight[n.span.pitch % 12] += o;
      bar.played[n.channel] |= 1 << (n.span.pitch % 12) | 1 << 12;
      lowest = std::min(lowest, n.span.pitch);
    }
    nameChord(weight, lowest % 12, true, &bar);
    const int triad = bar.chordTones;
    nameChord(weight, lowest % 12, false, &bar);
    findClashes(here, start, end, &bar);
    findStrays(here, start, end, triad, score.ticksPerBeat, &bar);
    bars.push_back(bar);
  }
  return bars;
}

}  // namespace score
