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

float sideLevel(const LevelRow& row, const Source& s) {
  switch (s.side) {
    case Side::Left:
      return row.left[s.channel];
    case Side::Right:
      return row.right[s.channel];
    case Side::Both:
      break;
  }
  return row.left[s.channel] + row.right[s.channel];
}

}  // namespace

bool readLevels(const std::string& csv, std::vector<LevelRow>* rows, std::string* error) {
  std::stringstream in(csv);
  std::string line;
  int number = 0;
  rows->clear();
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 || line.empty()) continue;  // the header
    std::vector<double> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(std::strtod(cell.c_str(), nullptr));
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

const std::vector<Window>& showWindows() {
  static const std::vector<Window> windows = [] {
    std::vector<Window> list;
    for (const cues::Cue* cue : cues::kShowCues) list.push_back(*cue);
    return list;
  }();
  return windows;
}

Result checkWindow(const Window& window, const std::vector<LevelRow>& rows) {
  Result r{};
  int frames = 0, above = 0, open = 0, active = 0;
  double lastPulse = -1e9, runStart = 0;
  bool wasAbove[2] = {false, false};
  bool anyAbove = false;
  for (const LevelRow& row : rows) {
    if (row.time < window.from || row.time > window.to) continue;
    ++frames;
    bool frameAbove = false;
    for (int i = 0; i < window.sourceCount; ++i) {
      const double level = sideLevel(row, window.sources[i]) + window.offset;
      const bool isAbove = level > window.threshold;
      frameAbove = frameAbove || isAbove;
      if (window.kind == Kind::Letters && level >= window.full) ++open;
      if (window.kind == Kind::Follower && level - window.offset > kFollowerSilence) ++active;
      const bool rises = isAbove && !wasAbove[i];
      wasAbove[i] = isAbove;
      if (!rises) continue;
      if (window.kind == Kind::Pulses) {
        if (row.time - lastPulse <= cues::kPulseDeadTime) continue;
        lastPulse = row.time;
      }
      ++r.hits;
      r.times.push_back(row.time);
    }
    if (frameAbove) {
      ++above;
      if (!anyAbove) runStart = row.time;
      r.longestAbove = std::max(r.longestAbove, row.time - runStart + 1.0 / 60);
    }
    anyAbove = frameAbove;
  }
  if (frames == 0) {
    r.why = "no level rows in the window";
    return r;
  }
  r.activeShare = double(above) / frames;
  r.openShare = double(open) / frames;
  switch (window.kind) {
    case Kind::Letters:
      if (r.activeShare < kLettersMovingShare) r.why = "the letters hardly move";
      if (r.openShare > kLettersOpenShare) r.why = "the letters stay fully open";
      break;
    case Kind::Hits:
      if (r.hits < window.minimumHits) r.why = "too few hits";
      if (r.longestAbove > kLongestHit) r.why = "the level does not fall back between hits";
      break;
    case Kind::Pulses:
      if (r.hits < window.minimumHits) r.why = "too few pulses";
      break;
    case Kind::Follower:
      r.activeShare = double(active) / frames;
      if (r.activeShare < kFollowerActiveShare) r.why = "the channel is mostly silent";
      break;
  }
  r.fires = r.why.empty();
  return r;
}

}  // namespace triggers
