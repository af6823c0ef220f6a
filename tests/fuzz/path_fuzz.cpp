// The camera-path text reader on arbitrary text: what it compiles, the .anm
// loader must take, and the path must give finite points before, inside and
// far past its keys.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/camera_path.h"
#include "content/path_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<unsigned char> anm;
  std::string error;
  if (!compilePathSource(text, "fuzz.txt", &anm, &error)) {
    if (error.compare(0, 8, "fuzz.txt") != 0) __builtin_trap();  // a refusal names the file
    return 0;
  }
  auto path = parseCameraPath(anm.data(), static_cast<uint32_t>(anm.size()));
  if (!path) __builtin_trap();
  for (double t : {-1e30, -1.0, 0.0, 0.5, 3.0, 156.0, 1e6, 3e38}) {
    const Vec4 p = path->value(t, 0.01);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
  }
  return 0;
}
