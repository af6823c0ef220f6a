// anm_compile IN.txt OUT.anm
//
// Turns a readable camera path (one key per line: time x y z; `#` starts a
// comment) into the `.anm` layout the show loads: three channel blocks x, y,
// z, each a little-endian u32 key count followed by (f32 time, f32 value)
// pairs. All three channels share the keys' times. A path the show could
// not evaluate (times that do not rise, values so far apart that the curve
// would leave the float range) is refused with its file and line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/spline_track.h"
#include "tools/blob_writer.h"

namespace {

constexpr size_t kMaxKeys = 128;  // the loader rejects longer channels

struct Key {
  float time, x, y, z;
  int line;
};

const char kAxisNames[3] = {'x', 'y', 'z'};

float axisValue(const Key& k, int axis) {
  return axis == 0 ? k.x : axis == 1 ? k.y : k.z;
}

// The show's own check on each channel as the loader builds it.
bool curvesStayFinite(const char* path, const std::vector<Key>& keys) {
  for (int axis = 0; axis < 3; ++axis) {
    SplineTrack track(static_cast<uint16_t>(keys.size()), Wrap);
    for (const Key& k : keys) track.addKey(k.time, axisValue(k, axis));
    const int bad = track.firstOverflowingKey();
    if (bad < 0) continue;
    std::fprintf(stderr,
                 "%s:%d: the %c value lies too far from its neighbours: the curve through it "
                 "would leave the float range\n",
                 path, keys[bad].line, kAxisNames[axis]);
    return false;
  }
  return true;
}

void putU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putF32(std::vector<unsigned char>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  putU32(out, bits);
}

bool readKeys(const char* path, std::vector<Key>& keys) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open\n", path);
    return false;
  }
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    Key k;
    k.line = lineNo;
    if (!(fields >> k.time)) continue;  // blank or comment-only line
    std::string rest;
    if (!(fields >> k.x >> k.y >> k.z) || (fields >> rest)) {
      std::fprintf(stderr, "%s:%d: expected `time x y z`\n", path, lineNo);
      return false;
    }
    if (!keys.empty() && !(k.time > keys.back().time)) {
      std::fprintf(stderr, "%s:%d: key times must increase\n", path, lineNo);
      return false;
    }
    keys.push_back(k);
  }
  if (keys.empty() || keys.size() > kMaxKeys) {
    std::fprintf(stderr, "%s: needs 1 to %zu keys, has %zu\n", path, kMaxKeys, keys.size());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: anm_compile IN.txt OUT.anm\n");
    return 2;
  }
  std::vector<Key> keys;
  if (!readKeys(argv[1], keys) || !curvesStayFinite(argv[1], keys)) return 1;
  std::vector<unsigned char> out;
  for (int axis = 0; axis < 3; ++axis) {
    putU32(out, static_cast<uint32_t>(keys.size()));
    for (const Key& k : keys) {
      putF32(out, k.time);
      putF32(out, axisValue(k, axis));
    }
  }
  return writeFileAtomically(argv[2], out.data(), out.size()) ? 0 : 1;
}
