// SongData writing: every stream becomes its delta planes and value planes,
// values stored as differences from the stream's previous value (mod 256).
#include "sound/score/song_writer.h"

#include <algorithm>

#include "base/little_endian.h"

namespace score {

namespace {

// Serializes a Score into one byte vector: tick header, tempo, sixteen channels, globals, patches
// and speech texts, in that order. Streams are stored plane by plane, with times and most values
// as differences, which relies on sortStreams having put the ticks in ascending order first. The
// parts carry no tags, just counts or sizes, so a reader finds them by order alone. The sorting
// and length helpers for Score are defined here as well.
constexpr uint32_t kMaxDelta = 0xFFFFFF;

// Delta planes of a run of ticks; false when a gap does not fit 24 bits.
bool putDeltas(std::vector<uint8_t>& out, const std::vector<uint32_t>& ticks) {
  size_t n = ticks.size();
  std::vector<uint32_t> deltas(n);
  // The first delta is measured from tick 0, so a single event too far into the song fails as
  // well.
  uint32_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    deltas[i] = ticks[i] - previous;
    previous = ticks[i];
    if (deltas[i] > kMaxDelta) return false;
  }
  for (int plane = 0; plane < 3; ++plane) {
    // Writes the low bytes of all deltas, then the middle bytes, then the high ones. Ticks 0, 300,
    // 600 have deltas 0, 300, 300 and give 0 44 44, 0 1 1, 0 0 0.
    for (uint32_t d : deltas) out.push_back(static_cast<uint8_t>(d >> (8 * plane)));
  }
  return true;
}

// Layout: the optional count, three delta planes, then one plane per value. `values` is 1 to store
// just a, or 2 to store a and b.
bool putStream(std::vector<uint8_t>& out, const std::vector<StreamEvent>& events, int values,
               bool withCount) {
  if (withCount) putU32(out, static_cast<uint32_t>(events.size()));
  std::vector<uint32_t> ticks;
  for (const StreamEvent& e : events) ticks.push_back(e.tick);
  if (!putDeltas(out, ticks)) return false;
  for (int f = 0; f < values; ++f) {
    uint8_t running = 0;
    for (const StreamEvent& e : events) {
      uint8_t v = f == 0 ? e.a : e.b;
      // The difference wraps modulo 256: 60, 64, 60 is stored as 60, 4, 252, and adding the bytes
      // up modulo 256 restores it. Each plane starts again from 0.
      out.push_back(static_cast<uint8_t>(v - running));
      running = v;
    }
  }
  return true;
}

// Only the ticks are stored as differences; tempo and signature values are written in full.
bool putTempo(std::vector<uint8_t>& out, const std::vector<TempoChange>& tempo) {
  putU32(out, static_cast<uint32_t>(tempo.size()));
  std::vector<uint32_t> ticks;
  for (const TempoChange& t : tempo) ticks.push_back(t.tick);
  if (!putDeltas(out, ticks)) return false;
  for (const TempoChange& t : tempo) putU32(out, t.microsPerBeat);
  for (const TempoChange& t : tempo) out.push_back(t.numerator);
  for (const TempoChange& t : tempo) out.push_back(t.denominator);
  for (const TempoChange& t : tempo) out.push_back(t.thirtySecondsPerBeat);
  return true;
}

bool putChannel(std::vector<uint8_t>& out, const Channel& c, int index, std::string* error) {
  // A zero note count is the whole block of a silent channel; no other stream follows it. Other
  // events there would be lost, so they are reported as an error.
  if (c.notes.empty()) {
    if (c.used()) {
      *error = "channel " + std::to_string(index) +
               " has program, controller or bend events but no notes; SongData would drop them";
      return false;
    }
    putU32(out, 0);
    return true;
  }
  // Ten streams in fixed order, each with its count even when empty.
  bool ok = putStream(out, c.notes, 2, true) && putStream(out, c.programs, 1, true) &&
            putStream(out, c.bends, 2, true);
  for (int k = 0; k < 7 && ok; ++k) ok = putStream(out, c.controllers[k], 1, true);
  if (!ok) *error = "channel " + std::to_string(index) + ": two events more than 2^24 ticks apart";
  return ok;
}

// Writes the block size and then the block: a text count, one offset per text, and the texts with
// a closing zero byte.
void putSpeech(std::vector<uint8_t>& out, const std::vector<std::string>& texts) {
  if (texts.empty()) {
    putU32(out, 0);
    return;
  }
  std::vector<uint8_t> block;
  putU32(block, static_cast<uint32_t>(texts.size()));
  // Offsets count from the start of the block, after its own size field. For "hi" and "yes" they
  // are 4 + 4 * 2 = 12 and 12 + 3 = 15, and the block is 19 bytes long.
  uint32_t offset = static_cast<uint32_t>(4 + 4 * texts.size());
  for (const std::string& t : texts) {
    putU32(block, offset);
    offset += static_cast<uint32_t>(t.size() + 1);
  }
  for (const std::string& t : texts) {
    block.insert(block.end(), t.begin(), t.end());
    block.push_back(0);
  }
  putU32(out, static_cast<uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

// Needs a sorted score. On failure `out` holds the part written so far and must not be used.
bool writeSongData(const Score& score, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  putU32(*out, score.ticksPerBeat);
  putU32(*out, songLength(score));
  if (!putTempo(*out, score.tempo)) {
    *error = "two tempo changes more than 2^24 ticks apart";
    return false;
  }
  for (int c = 0; c < 16; ++c) {
    if (!putChannel(*out, score.channels[c], c, error)) return false;
  }
  // 22 synth bytes and one spare, as the show's songs carry them.
  std::vector<uint8_t> globals = score.globals.bytes();
  globals.push_back(0);
  putU32(*out, static_cast<uint32_t>(globals.size()));
  out->insert(out->end(), globals.begin(), globals.end());
  std::vector<uint8_t> patches = score.patches.bytes();
  putU32(*out, static_cast<uint32_t>(patches.size()));
  out->insert(out->end(), patches.begin(), patches.end());
  putSpeech(*out, score.speechTexts);
  if (out->size() > 0xFFFFFFFFu) {
    *error = "the song is larger than 4 GiB";
    return false;
  }
  return true;
}

// True if the channel has an event of any kind; putChannel uses it to tell an empty channel from
// one that merely lacks notes.
bool Channel::used() const {
  if (!notes.empty() || !programs.empty() || !bends.empty()) return true;
  for (const auto& c : controllers) {
    if (!c.empty()) return true;
  }
  return false;
}

void sortStreams(Score& score) {
  auto byTick = [](const StreamEvent& x, const StreamEvent& y) {
    return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
  };
  // A release at the same tick as a new note goes first, or the new note of
  // the same pitch would be cut at once.
  auto notesByTick = [](const StreamEvent& x, const StreamEvent& y) {
    if (x.tick != y.tick) return x.tick < y.tick;
    if ((x.b == 0) != (y.b == 0)) return x.b == 0;
    return x.order < y.order;
  };
  for (Channel& c : score.channels) {
    std::stable_sort(c.notes.begin(), c.notes.end(), notesByTick);
    std::stable_sort(c.programs.begin(), c.programs.end(), byTick);
    std::stable_sort(c.bends.begin(), c.bends.end(), byTick);
    for (auto& k : c.controllers) std::stable_sort(k.begin(), k.end(), byTick);
  }
  // A tempo change carries no order number, so the stable sort is what keeps the text's order for
  // changes at the same tick.
  std::stable_sort(score.tempo.begin(), score.tempo.end(),
                   [](const TempoChange& x, const TempoChange& y) { return x.tick < y.tick; });
}

// Looks at every event, so the streams need not be sorted. Releases count too, which makes the
// length reach the end of the last note; an empty score gives 0.
uint32_t songLength(const Score& score) {
  uint32_t last = 0;
  auto see = [&](const std::vector<StreamEvent>& events) {
    for (const StreamEvent& e : events) last = std::max(last, e.tick);
  };
  for (const Channel& c : score.channels) {
    see(c.notes);
    see(c.programs);
    see(c.bends);
    for (const auto& k : c.controllers) see(k);
  }
  for (const TempoChange& t : score.tempo) last = std::max(last, t.tick);
  return last;
}

}  // namespace score
