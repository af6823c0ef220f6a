// The picture's level windows and how a run of levels meets them.
#include "tools/song/trigger_check.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace triggers {

namespace {

constexpr double kLongestHit = 0.5;  // a level above its threshold longer than this sticks
constexpr double kLettersMovingShare = 0.25;
constexpr double kLettersOpenShare = 0.5;
constexpr double kFollowerActiveShare = 0.5;
constexpr double kFollowerSilence = 0.05;
constexpr double kFrame = 1.0 / 60;    // a level row covers the video frame before its time
constexpr double kAccentReach = 0.05;  // a pulse this soon after its note starts on it

// One step of the letters' LevelFollower (content/value_tracks.cpp) on a
// summed level: gated, scaled, capped and smoothed.
float followerStep(const cues::Follower& f, float level, float previous) {
  // A level equal to the threshold still passes the gate.
  if (f.threshold > level) level = 0;
  const float e = std::max(std::min(f.gain * level + f.offset, f.ceiling), 0.0f);
  // Smoothing is the weight of the past: at 0.75, a target held at 1 is followed from 0 as 0.25,
  // then 0.44. Short peaks therefore come through lower than they were.
  return (1 - f.smoothing) * e + f.smoothing * previous;
}

// Measures from the note to the end of the row's frame, because the hit may lie anywhere inside
// that frame; hence the extra frame of reach. A row at 10.00 s accepts accents from 9.95 s to
// about 10.017 s.
bool onAccent(double rowTime, const std::vector<double>& accents) {
  for (double a : accents) {
    const double after = rowTime + kFrame - a;
    if (after >= 0 && after <= kAccentReach + kFrame) return true;
  }
  return false;
}

float sideLevel(const LevelRow& row, const Source& s) {
  switch (s.side) {
    case Side::Left:
      return row.left[s.channel];
    case Side::Right:
      return row.right[s.channel];
    case Side::Both:
      break;
  }
  // Both sides are summed, not averaged, so thresholds for such a source apply to the sum.
  return row.left[s.channel] + row.right[s.channel];
}

}  // namespace

// Replaces whatever rows held. On a malformed line it stops with the rows read so far still in
// place, so callers must heed the return value.
bool readLevels(const std::string& csv, std::vector<LevelRow>* rows, std::string* error) {
  std::stringstream in(csv);
  std::string line;
  int number = 0;
  rows->clear();
  while (std::getline(in, line)) {
    ++number;
    // Skipped lines are still counted, which keeps the number in the error message equal to the
    // line in the file.
    if (number == 1 || line.empty()) continue;  // the header
    std::vector<double> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(std::strtod(cell.c_str(), nullptr));
    // Two leading fields plus a left and right pair for each of 17 meters: 2 + 2 * 17 = 36. The
    // first field is not used; the master's pair is fields 34 and 35.
    if (fields.size() != 36) {
      *error = "levels line " + std::to_string(number) + " has " + std::to_string(fields.size()) +
               " fields, not 36";
      return false;
    }
    LevelRow row;
    row.time = fields[1];
    for (int c = 0; c < 17; ++c) {
      row.left[c] = static_cast<float>(fields[2 + 2 * c]);
      row.right[c] = static_cast<float>(fields[3 + 2 * c]);
    }
    rows->push_back(row);
  }
  if (rows->empty()) {
    *error = "no level rows";
    return false;
  }
  return true;
}

// The list is built on the first call and kept, so references to its windows stay valid for the
// whole run.
const std::vector<Window>& showWindows() {
  static const std::vector<Window> windows = [] {
    std::vector<Window> list;
    for (const cues::Cue* cue : cues::kShowCues) list.push_back(*cue);
    return list;
  }();
  return windows;
}

// Gathers counts in one pass over the rows, then judges them by the window's kind. An empty reason
// is what makes the window fire, so each new check must set one to fail it.
Result checkWindow(const Window& window, const std::vector<LevelRow>& rows,
                   const std::vector<double>& accents) {
  Result r{};
  int frames = 0, above = 0, open = 0, active = 0;
  // The far past lets the first pulse through the dead time, and the dip clock starts with the
  // window, so a level that is up from the start counts as shut from there.
  double lastPulse = -1e9, runStart = 0, lastDip = window.from;
  float followed = 0, mostFollowed = 0;
  // One state per source, so a window may have two sources at most. Starting at false makes a
  // level already up in the first frame count as a rise.
  bool wasAbove[2] = {false, false};
  bool anyAbove = false;
  for (const LevelRow& row : rows) {
    if (row.time < window.from || row.time > window.to) continue;
    ++frames;
    bool frameAbove = false;
    for (int i = 0; i < window.sourceCount; ++i) {
      const double level = sideLevel(row, window.sources[i]) + window.offset;
      const bool isAbove = level > window.threshold;
      r.peak = std::max(r.peak, level);
      if (window.follower.gain > 0) {
        followed = followerStep(window.follower, float(level), followed);
        mostFollowed = std::max(mostFollowed, followed);
      }
      if (!isAbove) lastDip = row.time;
      r.longestShut = std::max(r.longestShut, row.time - lastDip);
      frameAbove = frameAbove || isAbove;
      if (window.kind == Kind::Letters && level >= window.full) ++open;
      // The offset is taken back out, so silence is judged on the level itself.
      if (window.kind == Kind::Follower && level - window.offset > kFollowerSilence) ++active;
      const bool rises = isAbove && !wasAbove[i];
      // Updated before the dead time is tested: a rise that is dropped is used up, and a level
      // that stays high does not start a pulse later.
      wasAbove[i] = isAbove;
      if (!rises) continue;
      if (window.kind == Kind::Pulses) {
        // The dead time runs from the last accepted pulse. With 0.75 s, rises at 0, 0.5 and 1.0 s
        // give pulses at 0 and 1.0.
        if (row.time - lastPulse <= cues::kPulseDeadTime) continue;
        lastPulse = row.time;
        if (window.accentVelocity && !onAccent(row.time, accents)) ++r.offAccent;
      }
      ++r.hits;
      r.times.push_back(row.time);
    }
    if (frameAbove) {
      ++above;
      if (!anyAbove) runStart = row.time;
      // A row stands for a whole frame, so one is added: a run of three rows lasts 3/60 = 0.05 s,
      // not 2/60.
      r.longestAbove = std::max(r.longestAbove, row.time - runStart + 1.0 / 60);
    }
    anyAbove = frameAbove;
  }
  // Returns before the shares divide by the frame count; fires is still false from the
  // initialisation.
  if (frames == 0) {
    r.why = "no level rows in the window";
    return r;
  }
  r.activeShare = double(above) / frames;
  // Undoes the follower's gain and offset to give a level again: output 0.5 with gain 2 and offset
  // -0.5 reads as 0.5.
  if (window.follower.gain > 0)
    r.peakSeen = (mostFollowed - window.follower.offset) / window.follower.gain;
  r.openShare = double(open) / frames;
  switch (window.kind) {
    case Kind::Letters:
      // Later checks overwrite earlier reasons, so the last one that fails is reported.
      if (r.activeShare < kLettersMovingShare) r.why = "the letters hardly move";
      if (r.openShare > kLettersOpenShare) r.why = "the letters stay fully open";
      // A zero peakHigh, dipEvery or mostAbove switches its check off.
      if (window.peakHigh > 0 && (r.peakSeen < window.peakLow || r.peakSeen > window.peakHigh))
        r.why = "the loudest level lies outside what opens the letters in steps";
      if (window.dipEvery > 0 && r.longestShut > window.dipEvery)
        r.why = "the level does not fall below the threshold often enough to breathe";
      break;
    case Kind::Hits:
      if (r.hits < window.minimumHits) r.why = "too few hits";
      if (r.longestAbove > kLongestHit) r.why = "the level does not fall back between hits";
      break;
    case Kind::Pulses:
      if (r.hits < window.minimumHits) r.why = "too few pulses";
      if (window.mostAbove > 0 && r.activeShare > window.mostAbove)
        r.why = "the level stays above the threshold too long: the pulses run by themselves";
      if (r.offAccent > 0) r.why = "pulses start away from the accented notes";
      break;
    case Kind::Follower:
      // Replaces the share above the threshold, which says nothing about whether a followed
      // channel plays.
      r.activeShare = double(active) / frames;
      if (r.activeShare < kFollowerActiveShare) r.why = "the channel is mostly silent";
      break;
  }
  r.fires = r.why.empty();
  return r;
}

}  // namespace triggers
