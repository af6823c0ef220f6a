// Reading a path's text and writing the three channel blocks of `.anm`.
#include "content/path_source.h"

#include <cstdint>
#include <sstream>

#include "base/little_endian.h"
#include "content/camera_path.h"
#include "content/spline_track.h"

namespace {

// Parses the whole text into keys, tries each axis as a spline, and only then writes bytes, into a
// local buffer that is swapped in at the end. A refusal at either earlier stage therefore leaves
// the caller's bytes untouched. Each key remembers its source line, so a curve found bad after
// parsing can still be reported where it was written.
struct Key {
  float time, x, y, z;
  int line;
};

const char kAxisNames[3] = {'x', 'y', 'z'};

float axisValue(const Key& k, int axis) {
  return axis == 0 ? k.x : axis == 1 ? k.y : k.z;
}

bool fail(std::string* error, const std::string& name, int line, const std::string& why) {
  *error = name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
  return false;
}

// The show's own check on each channel as the loader builds it.
bool curvesStayFinite(const std::string& name, const std::vector<Key>& keys, std::string* error) {
  for (int axis = 0; axis < 3; ++axis) {
    // readKeys has made the times strictly increasing, so each addKey appends and an index into
    // the track is also an index into `keys`.
    SplineTrack track(static_cast<uint16_t>(keys.size()), Wrap);
    for (const Key& k : keys) track.addKey(k.time, axisValue(k, axis));
    const int bad = track.firstOverflowingKey();
    if (bad < 0) continue;
    return fail(error, name, keys[bad].line,
                std::string("the ") + kAxisNames[axis] +
                    " value lies too far from its neighbours: the curve through it would leave "
                    "the float range");
  }
  return true;
}

bool readKeys(const std::string& text, const std::string& name, std::vector<Key>& keys,
              std::string* error) {
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    Key k;
    k.line = lineNo;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank or comment only
    if (!(fields >> k.time)) return fail(error, name, lineNo, "expected `time x y z`");
    std::string rest;
    // The read into `rest` has to fail: a fifth field, as in `1 2 3 4 5`, refuses the line.
    if (!(fields >> k.x >> k.y >> k.z) || (fields >> rest))
      return fail(error, name, lineNo, "expected `time x y z`");
    // Equal times are refused too: after a key at 2.0, another at 2.0 fails.
    if (!keys.empty() && !(k.time > keys.back().time))
      return fail(error, name, lineNo, "key times must increase");
    keys.push_back(k);
  }
  if (keys.empty() || keys.size() > kMaxPathKeys)
    return fail(
        error, name, 0,
        "needs 1 to " + std::to_string(kMaxPathKeys) + " keys, has " + std::to_string(keys.size()));
  return true;
}

}  // namespace

bool compilePathSource(const std::string& text, const std::string& name,
                       std::vector<unsigned char>* anm, std::string* error) {
  std::vector<Key> keys;
  if (!readKeys(text, name, keys, error) || !curvesStayFinite(name, keys, error)) return false;
  std::vector<unsigned char> out;
  for (int axis = 0; axis < 3; ++axis) {
    // Each axis block is complete in itself: the key count, then time and value pairs, with the
    // shared times repeated in all three.
    putU32(out, static_cast<uint32_t>(keys.size()));
    for (const Key& k : keys) {
      putF32(out, k.time);
      putF32(out, axisValue(k, axis));
    }
  }
  anm->swap(out);
  return true;
}
