// The score text reader: a line-by-line state machine over top level,
// patch, pattern and channel blocks.
#include "sound/score/score_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace score {

namespace {

// Turns song text into the streams of a Score, one line at a time. Each line is split into words
// and handed to the handler of the block that is open, and a block lasts until its end line. Times
// become ticks as soon as they are read, so the beat length and meter in force at that line decide
// them. Pattern events wait with ticks relative to their pattern until a play line places them,
// while events written in a channel block are placed at once. The first failing line stops the
// reading; after a full success the streams are sorted.
enum class EventKind { Note, Control, Bend };

// An event of a pattern or a channel block before it is placed: ticks
// relative to the block's origin.
struct PlacedEvent {
  EventKind kind;
  uint32_t tick;
  uint32_t length;  // notes only
  // Plain ints, because a bend value of up to 16383 has to fit here until place() splits it into
  // two bytes.
  int a, b;         // pitch and velocity; controller and value; bend value
};

// The list is flat: a play line inside a pattern copies the played events in, so placing a pattern
// needs no recursion.
struct Pattern {
  std::vector<PlacedEvent> events;
};

// Serves one text: block_ selects the handler, and patch_, pattern_ or channel_ holds what the
// open block works on. The Score is borrowed and must outlive the reader.
class Reader {
 public:
  Reader(const std::string& name, Score* score) : name_(name), score_(score) {}
  bool run(const std::string& text, std::string* error);

 private:
  bool line(std::vector<std::string>& words);
  bool topLevel(std::vector<std::string>& w);
  bool patchLine(std::vector<std::string>& w);
  bool patternLine(std::vector<std::string>& w);
  bool channelLine(std::vector<std::string>& w);
  bool eventLine(std::vector<std::string>& w, bool absolute, std::vector<PlacedEvent>* out);
  bool ramp(std::vector<std::string>& w, bool absolute, std::vector<PlacedEvent>* out);
  bool play(std::vector<std::string>& w);
  void place(const PlacedEvent& e, uint32_t origin, int transpose);

  // Returns false so that a handler can record its message and give up in one statement; run()
  // puts the name and line number in front.
  bool fail(const std::string& message) {
    message_ = message;
    return false;
  }
  bool integer(const std::string& s, long low, long high, int* out, const char* what);
  bool position(const std::string& s, uint32_t* tick);
  bool duration(const std::string& s, uint32_t* ticks);
  bool pitch(const std::string& s, int* note);

  std::string name_;
  Score* score_;
  std::string message_;
  // Used for every position and three-part duration still to be read; ticks already computed are
  // not revised when it changes.
  uint32_t beatsPerBar_ = 4;
  enum class Block { None, Patch, Pattern, Channel } block_ = Block::None;
  std::string patchName_;
  patch::PatchBuilder patch_;
  // Filled together with programs_ at a patch's end line, so "patch x from x" finds no base and
  // fails.
  std::map<std::string, patch::PatchBuilder> patchDefs_;
  std::map<std::string, int> programs_;
  std::map<std::string, Pattern> patterns_;
  // Points into patterns_. Inserting more patterns into a std::map does not move its elements, so
  // the pointer stays good.
  Pattern* pattern_ = nullptr;
  int channel_ = -1;
  // One counter for all channels and streams. It follows the text, and sortStreams uses it to
  // break ties within a tick.
  uint32_t order_ = 0;
  bool tempoSeen_ = false;
};

// Quotes matter only where a word starts, and a quoted text is one word even with spaces or '#' in
// it. A blank or comment line gives an empty list.
std::vector<std::string> splitWords(const std::string& text, bool* badQuote) {
  std::vector<std::string> words;
  size_t i = 0;
  *badQuote = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) {
        *badQuote = true;
        return words;
      }
      words.push_back(text.substr(i, end - i + 1));  // keeps the quotes as a marker
      i = end + 1;
      continue;
    }
    size_t end = i;
    // A '#' inside a word is a sharp (F#3); only one that starts a word
    // starts a comment.
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') {
      ++end;
    }
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// Accepts s only if strtol consumes all of it, so "12x" and "" fail. A number too big for long
// comes back as the nearest limit, which the range check in integer() then refuses.
bool parseLong(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  *out = std::strtol(s.c_str(), &end, 10);
  return *end == 0;
}

}  // namespace

bool Reader::integer(const std::string& s, long low, long high, int* out, const char* what) {
  long v;
  // The test for v < low runs only after parseLong succeeded, since v is unset when the string is
  // empty.
  if (!parseLong(s, &v) || v < low || v > high) {
    return fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not \"" + s + "\"");
  }
  *out = static_cast<int>(v);
  return true;
}

// Converts bar:beat:tick to absolute ticks with the current meter. Bar and beat count from 1 and
// the tick from 0, so 1:1:0 is tick 0.
bool Reader::position(const std::string& s, uint32_t* tick) {
  long bar, beat, t;
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ':')) parts.push_back(part);
  if (parts.size() != 3 || !parseLong(parts[0], &bar) || !parseLong(parts[1], &beat) ||
      !parseLong(parts[2], &t) || bar < 1 || beat < 1 || beat > static_cast<long>(beatsPerBar_) ||
      t < 0 || t >= static_cast<long>(score_->ticksPerBeat)) {
    return fail("a position is bar:beat:tick (bar and beat from 1, beat up to " +
                std::to_string(beatsPerBar_) + ", tick below " +
                std::to_string(score_->ticksPerBeat) + "), not \"" + s + "\"");
  }
  // With 4 beats a bar and 128 ticks a beat, 3:2:64 gives (2 * 4 + 1) * 128 + 64 = 1216. The sum
  // is made in 64 bits so that the limit can be tested before narrowing.
  uint64_t ticks = ((uint64_t(bar) - 1) * beatsPerBar_ + (beat - 1)) * score_->ticksPerBeat + t;
  if (ticks > 0xFFFFFF00u) return fail("position \"" + s + "\" is too late");
  *tick = static_cast<uint32_t>(ticks);
  return true;
}

// The number of fields sets the unit: ticks, beats:ticks or bars:beats:ticks. With 128 ticks a
// beat and 4 beats a bar, "64" is 64 ticks, "1:64" is 192 and "1:0:0" is 512. Unlike in a
// position, fields count from 0 and have no upper limit of their own, so "6:0" is a valid way to
// write six beats.
bool Reader::duration(const std::string& s, uint32_t* ticks) {
  std::vector<long> fields;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ':')) {
    long v;
    if (!parseLong(part, &v) || v < 0) return fail("bad duration \"" + s + "\"");
    fields.push_back(v);
  }
  if (fields.empty() || fields.size() > 3) return fail("bad duration \"" + s + "\"");
  uint64_t total = 0;
  if (fields.size() == 1) total = fields[0];
  if (fields.size() == 2) total = uint64_t(fields[0]) * score_->ticksPerBeat + fields[1];
  if (fields.size() == 3) {
    total = (uint64_t(fields[0]) * beatsPerBar_ + fields[1]) * score_->ticksPerBeat + fields[2];
  }
  if (total > 0xFFFFFF00u) return fail("duration \"" + s + "\" is too long");
  *ticks = static_cast<uint32_t>(total);
  return true;
}

// Takes a plain note number or a name made of a letter, any run of accidentals and an octave.
// Numbers are tried first; a name cannot pass for one because it starts with a letter.
bool Reader::pitch(const std::string& s, int* note) {
  long number;
  if (parseLong(s, &number)) return integer(s, 0, 127, note, "a note number");
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty()) return fail("empty note name");
  // Clearing this bit turns a lower-case ASCII letter into its capital. Only the first character
  // is treated so, which lets "bb3" read as B flat: the second b is an accidental.
  char letter = static_cast<char>(s[0] & ~0x20);
  if (letter < 'A' || letter > 'G') return fail("bad note name \"" + s + "\"");
  // Semitones above C of the same octave. Accidentals may push this below 0 or above 11, and the
  // octave sum carries it over: Cb4 is 60 - 1 = 59.
  int n = kSteps[letter - 'A'];
  size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) n += s[i++] == '#' ? 1 : -1;
  long octave;
  if (!parseLong(s.substr(i), &octave)) return fail("bad note name \"" + s + "\"");
  // Beyond these no accidental brings the note back into range, and the
  // product below stays small.
  if (octave < -2 || octave > 11) return fail("note \"" + s + "\" is outside 0 to 127");
  long midi = (octave + 1) * 12 + n;  // C4 is 60
  if (midi < 0 || midi > 127) return fail("note \"" + s + "\" is outside 0 to 127");
  *note = static_cast<int>(midi);
  return true;
}

// Parses one event for both block kinds: with `absolute` the time is a bar:beat:tick, otherwise a
// duration from the pattern's start. The && chains stop at the first bad field, so its message is
// the one reported. Nothing is appended unless the whole line is good.
bool Reader::eventLine(std::vector<std::string>& w, bool absolute, std::vector<PlacedEvent>* out) {
  PlacedEvent e{};
  auto at = [&](const std::string& s) {
    return absolute ? position(s, &e.tick) : duration(s, &e.tick);
  };
  if (w[0] == "note") {
    if (w.size() != 5) return fail("note TIME PITCH LENGTH VELOCITY");
    e.kind = EventKind::Note;
    if (!at(w[1]) || !pitch(w[2], &e.a) || !duration(w[3], &e.length) ||
        !integer(w[4], 1, 127, &e.b, "velocity")) {
      return false;
    }
    // With no length the release would share its note's tick, and sortStreams puts releases first,
    // so the note would never be ended by its own release.
    if (e.length == 0) return fail("a note needs a length of at least one tick");
  } else if (w[0] == "control") {
    if (w.size() != 4) return fail("control TIME CONTROLLER VALUE");
    e.kind = EventKind::Control;
    if (!at(w[1]) || !integer(w[2], 1, 7, &e.a, "controller") ||
        !integer(w[3], 0, 127, &e.b, "controller value")) {
      return false;
    }
  } else if (w[0] == "ramp") {
    // A ramp yields several events, so it appends them itself instead of filling e.
    return ramp(w, absolute, out);
  } else if (w[0] == "bend") {
    if (w.size() != 3) return fail("bend TIME VALUE");
    e.kind = EventKind::Bend;
    if (!at(w[1]) || !integer(w[2], 0, 16383, &e.a, "bend value")) return false;
  } else {
    return fail("unknown event \"" + w[0] + "\"");
  }
  out->push_back(e);
  return true;
}

// A controller glide in steps of one value (at most one step a tick), so
// that a fade or sweep moves the synth's parameters without audible jumps.
bool Reader::ramp(std::vector<std::string>& w, bool absolute, std::vector<PlacedEvent>* out) {
  if (w.size() != 6) return fail("ramp TIME DURATION CONTROLLER FROM TO");
  uint32_t start, length;
  int controller, from, to;
  if (!(absolute ? position(w[1], &start) : duration(w[1], &start)) || !duration(w[2], &length) ||
      !integer(w[3], 1, 7, &controller, "controller") ||
      !integer(w[4], 0, 127, &from, "controller value") ||
      !integer(w[5], 0, 127, &to, "controller value")) {
    return false;
  }
  if (length == 0) return fail("a ramp needs a length of at least one tick");
  // The smaller of the value distance and the length: 0 to 4 over 100 ticks takes 4 steps of 25
  // ticks, while 0 to 100 over 50 ticks takes 50 steps of 2. Equal values give 0 steps, so the
  // loop and its divisions are skipped and just the starting event remains.
  const int steps = std::min<long>(std::abs(to - from), length);
  out->push_back({EventKind::Control, start, 0, controller, from});
  for (int k = 1; k <= steps; ++k) {
    // Each time is computed from the start rather than added up, so rounding does not build up and
    // the last step falls exactly on start + length with the value `to`. The product needs 64 bits
    // for long ramps.
    const uint32_t at = start + static_cast<uint32_t>(uint64_t(length) * k / steps);
    const int value = from + static_cast<int>(std::lround(double(to - from) * k / steps));
    out->push_back({EventKind::Control, at, 0, controller, value});
  }
  return true;
}

// Writes one event into the streams of channel_, which an open channel block has set.
// Transposition applies to notes alone.
void Reader::place(const PlacedEvent& e, uint32_t origin, int transpose) {
  Channel& c = score_->channels[channel_];
  uint32_t tick = origin + e.tick;
  switch (e.kind) {
    case EventKind::Note: {
      // Fits a byte because play() has checked the transposed range, and events written directly
      // in a channel come with a transpose of 0.
      uint8_t note = static_cast<uint8_t>(e.a + transpose);
      c.notes.push_back({tick, note, static_cast<uint8_t>(e.b), order_++});
      // The release is a separate event with velocity 0. It is appended right after its note and
      // is usually out of tick order until sortStreams runs.
      c.notes.push_back({tick + e.length, note, 0, order_++});
      break;
    }
    case EventKind::Control:
      // Controllers are numbered from 1 in the text but indexed from 0 here.
      c.controllers[e.a - 1].push_back({tick, static_cast<uint8_t>(e.b), 0, order_++});
      break;
    case EventKind::Bend:
      // Splits the 14-bit value into two 7-bit halves, low one first: 8192 becomes 0 and 64.
      c.bends.push_back(
          {tick, static_cast<uint8_t>(e.a & 127), static_cast<uint8_t>(e.a >> 7), order_++});
      break;
  }
}

// In a channel POSITION is a bar:beat:tick; in a pattern it is a duration
// from the pattern's start, and the played pattern's events become part of
// the pattern being defined.
bool Reader::play(std::vector<std::string>& w) {
  // play PATTERN POSITION [times N every DURATION] [transpose K]
  if (w.size() < 3) return fail("play PATTERN POSITION [times N every DURATION] [transpose K]");
  auto found = patterns_.find(w[1]);
  if (found == patterns_.end()) return fail("unknown pattern \"" + w[1] + "\"");
  const bool inPattern = block_ == Block::Pattern;
  // The copy loop below appends to pattern_ while it walks the played list; if both were the same
  // vector, growing it would invalidate the iteration.
  if (inPattern && &found->second == pattern_) return fail("a pattern cannot play itself");
  uint32_t origin;
  if (!(inPattern ? duration(w[2], &origin) : position(w[2], &origin))) return false;
  int times = 1, transpose = 0;
  uint32_t every = 0;
  // Options come as name and value pairs in any order, and a repeated option overrides the earlier
  // one.
  for (size_t i = 3; i < w.size(); i += 2) {
    if (i + 1 >= w.size()) return fail("\"" + w[i] + "\" needs a value");
    if (w[i] == "times") {
      if (!integer(w[i + 1], 1, 100000, &times, "times")) return false;
    } else if (w[i] == "every") {
      if (!duration(w[i + 1], &every)) return false;
    } else if (w[i] == "transpose") {
      if (!integer(w[i + 1], -127, 127, &transpose, "transpose")) return false;
    } else {
      return fail("unknown play option \"" + w[i] + "\"");
    }
  }
  // Without a spacing all repeats would land on the same ticks.
  if (times > 1 && every == 0) return fail("play ... times N needs every DURATION");
  // Every note is checked before the first is placed, because place() narrows the pitch to a byte
  // without a test of its own.
  for (const PlacedEvent& e : found->second.events) {
    if (e.kind == EventKind::Note && (e.a + transpose < 0 || e.a + transpose > 127)) {
      return fail("transposed note leaves 0 to 127");
    }
  }
  // Repeat k starts at origin + k * every: "play p 0 times 3 every 1:0" inside a pattern starts
  // copies at 0, 128 and 256 with 128 ticks a beat.
  for (int k = 0; k < times; ++k) {
    for (const PlacedEvent& e : found->second.events) {
      if (!inPattern) {
        place(e, origin + k * every, transpose);
        continue;
      }
      // The copy keeps ticks relative to the pattern being defined, and its pitch is already
      // transposed. A later play adds its own origin and transposition on top.
      PlacedEvent copy = e;
      copy.tick += origin + k * every;
      if (copy.kind == EventKind::Note) copy.a += transpose;
      pattern_->events.push_back(copy);
    }
  }
  return true;
}

// Collects settings in patch_ and registers them at the end line. Until then the patch can be
// neither selected by a program line nor used as a base.
bool Reader::patchLine(std::vector<std::string>& w) {
  if (w[0] == "end") {
    // The number returned by add() is what a program line later sends for this name.
    programs_[patchName_] = score_->patches.add(patch_);
    patchDefs_[patchName_] = patch_;
    block_ = Block::None;
    return true;
  }
  int v;
  if (w[0] == "polyphony") {
    if (w.size() != 2 || !integer(w[1], 0, 64, &v, "polyphony"))
      return fail(message_.empty() ? "polyphony N" : message_);
    patch_.polyphony(static_cast<uint8_t>(v));
    return true;
  }
  if (w[0] == "route") {
    if (w.size() != 4) return fail("route SOURCE AMOUNT DESTINATION");
    // The signed amount is stored as an offset from kAmountZero, so 0 in the text becomes
    // kAmountZero itself.
    if (!integer(w[2], -64, 63, &v, "route amount")) return false;
    if (patch::findModSource(w[1].c_str()) < 0)
      return fail("unknown route source \"" + w[1] + "\"");
    if (patch::findModDestination(w[3].c_str()) < 0) {
      return fail("unknown route destination \"" + w[3] + "\"");
    }
    patch_.route(w[1].c_str(), static_cast<uint8_t>(patch::kAmountZero + v), w[3].c_str());
    return true;
  }
  if (w.size() != 2) return fail("a patch line is NAME VALUE");
  // Parameters share their names with route destinations, so the same lookup checks both.
  if (patch::findModDestination(w[0].c_str()) < 0)
    return fail("unknown parameter \"" + w[0] + "\"");
  if (!integer(w[1], 0, 127, &v, "a parameter value")) return false;
  patch_.set(w[0].c_str(), static_cast<uint8_t>(v));
  return true;
}

bool Reader::patternLine(std::vector<std::string>& w) {
  if (w[0] == "end") {
    block_ = Block::None;
    return true;
  }
  // Events of the played pattern are copied in now, so that pattern must be defined earlier in the
  // text.
  if (w[0] == "play") return play(w);
  return eventLine(w, false, &pattern_->events);
}

bool Reader::channelLine(std::vector<std::string>& w) {
  if (w[0] == "end") {
    block_ = Block::None;
    return true;
  }
  if (w[0] == "play") return play(w);
  if (w[0] == "program") {
    uint32_t tick;
    if (w.size() != 3) return fail("program POSITION PATCH");
    if (!position(w[1], &tick)) return false;
    // Names are resolved at once, so a patch must be finished before a channel selects it.
    auto found = programs_.find(w[2]);
    if (found == programs_.end()) return fail("unknown patch \"" + w[2] + "\"");
    score_->channels[channel_].programs.push_back(
        {tick, static_cast<uint8_t>(found->second), 0, order_++});
    return true;
  }
  // A temporary list is needed because one ramp line makes several events. Their ticks are
  // absolute already, hence the origin of 0.
  std::vector<PlacedEvent> events;
  if (!eventLine(w, true, &events)) return false;
  for (const PlacedEvent& e : events) place(e, 0, 0);
  return true;
}

bool Reader::topLevel(std::vector<std::string>& w) {
  const std::string& k = w[0];
  int v;
  if (k == "ticksPerBeat") {
    if (w.size() != 2 || !integer(w[1], 1, 100000, &v, "ticksPerBeat"))
      return fail(message_.empty() ? "ticksPerBeat N" : message_);
    // Tempo positions and pattern events are held as ticks computed with the old value, and they
    // would not be rescaled.
    if (tempoSeen_ || !programs_.empty() || !patterns_.empty()) {
      return fail("ticksPerBeat must come before tempo, patches and patterns");
    }
    score_->ticksPerBeat = static_cast<uint32_t>(v);
  } else if (k == "meter") {
    int n, d;
    size_t slash = w.size() == 2 ? w[1].find('/') : std::string::npos;
    if (slash == std::string::npos || !integer(w[1].substr(0, slash), 1, 32, &n, "beats per bar") ||
        !integer(w[1].substr(slash + 1), 1, 64, &d, "beat unit")) {
      return fail(message_.empty() ? "meter N/D" : message_);
    }
    // Later positions are counted from bar 1 with the new meter throughout: after "meter 3/4",
    // 2:1:0 is tick 384 instead of 512 at 128 ticks a beat. The signature on a tempo line does not
    // affect this.
    beatsPerBar_ = static_cast<uint32_t>(n);
    score_->beatsPerBar = beatsPerBar_;
  } else if (k == "tempo") {
    // tempo POSITION BPM [N/D [THIRTYSECONDS]]
    if (w.size() < 3 || w.size() > 5) return fail("tempo POSITION BPM [N/D [32NDS]]");
    // Without the optional fields a tempo change means 4/4 with eight 32nds to the beat.
    TempoChange t{0, 0, 4, 4, 8};
    if (!position(w[1], &t.tick)) return false;
    char* end = nullptr;
    double bpm = std::strtod(w[2].c_str(), &end);
    // Written as a negated range so that NaN, which strtod accepts, fails too.
    if (*end != 0 || !(bpm >= 1.0 && bpm <= 1000.0))
      return fail("bad beats per minute \"" + w[2] + "\"");
    // 120 beats per minute give 500000 microseconds. The bounds on bpm keep the result between
    // 60000 and 60000000.
    t.microsPerBeat = static_cast<uint32_t>(std::lround(60000000.0 / bpm));
    if (w.size() >= 4) {
      size_t slash = w[3].find('/');
      int n, d;
      if (slash == std::string::npos || !integer(w[3].substr(0, slash), 1, 255, &n, "numerator") ||
          !integer(w[3].substr(slash + 1), 1, 255, &d, "denominator")) {
        return fail(message_.empty() ? "the signature is N/D" : message_);
      }
      t.numerator = static_cast<uint8_t>(n);
      t.denominator = static_cast<uint8_t>(d);
    }
    if (w.size() == 5) {
      if (!integer(w[4], 1, 255, &v, "32nds per beat")) return false;
      t.thirtySecondsPerBeat = static_cast<uint8_t>(v);
    }
    score_->tempo.push_back(t);
    tempoSeen_ = true;
  } else if (k == "global") {
    if (w.size() != 3) return fail("global NAME VALUE");
    if (patch::findGlobalParam(w[1].c_str()) < 0) return fail("unknown global \"" + w[1] + "\"");
    if (!integer(w[2], 0, 127, &v, "a global value")) return false;
    score_->globals.set(w[1].c_str(), static_cast<uint8_t>(v));
  } else if (k == "speech") {
    if (w.size() != 2 || w[1].size() < 2 || w[1][0] != '"') return fail("speech \"TEXT\"");
    // Drops the quotes that splitWords kept; they were needed above to tell a quoted text from a
    // bare word.
    score_->speechTexts.push_back(w[1].substr(1, w[1].size() - 2));
  } else if (k == "patch") {
    // patch NAME [from OTHER]
    if (w.size() != 2 && !(w.size() == 4 && w[2] == "from")) return fail("patch NAME [from OTHER]");
    if (programs_.count(w[1])) return fail("patch \"" + w[1] + "\" is defined twice");
    // Starts from a fresh builder so that no setting of the previous patch carries over.
    patch_ = patch::PatchBuilder();
    if (w.size() == 4) {
      auto found = patchDefs_.find(w[3]);
      if (found == patchDefs_.end()) return fail("unknown patch \"" + w[3] + "\"");
      patch_ = found->second;
    }
    patchName_ = w[1];
    block_ = Block::Patch;
  } else if (k == "pattern") {
    if (w.size() != 2) return fail("pattern NAME");
    if (patterns_.count(w[1])) return fail("pattern \"" + w[1] + "\" is defined twice");
    // Creates the entry at once, which is why play() has to test for the pattern under definition.
    pattern_ = &patterns_[w[1]];
    block_ = Block::Pattern;
  } else if (k == "channel") {
    // A channel may be opened again later in the text; its new events join the same streams. The
    // range keeps channel_ a valid index into the 16 channels.
    if (w.size() != 2 || !integer(w[1], 0, 15, &channel_, "channel"))
      return fail(message_.empty() ? "channel N" : message_);
    block_ = Block::Channel;
  } else {
    return fail("unknown keyword \"" + k + "\"");
  }
  return true;
}

bool Reader::line(std::vector<std::string>& words) {
  switch (block_) {
    case Block::None:
      return topLevel(words);
    case Block::Patch:
      return patchLine(words);
    case Block::Pattern:
      return patternLine(words);
    case Block::Channel:
      return channelLine(words);
  }
  return false;
}

// Feeds the text to line() and stops at the first error. Blank and comment lines are counted too,
// so the reported number matches the text.
bool Reader::run(const std::string& text, std::string* error) {
  std::stringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    bool badQuote;
    std::vector<std::string> words = splitWords(raw, &badQuote);
    // Must be emptied for each line: handlers show their usage text only when no more precise
    // message has been set.
    message_.clear();
    bool ok = !badQuote && (words.empty() || line(words));
    if (badQuote) message_ = "unterminated quote";
    if (!ok) {
      *error = name_ + ":" + std::to_string(number) + ": " + message_;
      return false;
    }
  }
  // A missing end line shows up only here, since the lines that follow are read as part of the
  // open block.
  if (block_ != Block::None) {
    *error = name_ + ": the last block has no \"end\"";
    return false;
  }
  if (score_->patches.bytes().empty()) {
    *error = name_ + ": the song defines no patch";
    return false;
  }
  return true;
}

bool readScore(const std::string& text, const std::string& name, Score* score, std::string* error) {
  *score = Score();
  // The score was reset just before, so a reused one keeps nothing of its former song. On failure
  // it is left partly filled and unsorted.
  Reader reader(name, score);
  if (!reader.run(text, error)) return false;
  sortStreams(*score);
  return true;
}

}  // namespace score
