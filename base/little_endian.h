// Little-endian writers for the packed formats (camera paths, song data,
// archives): the bytes the readers in the same formats take apart again.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The float's own bits, so a value reads back exactly.
inline void putF32(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  putU32(out, bits);
}
