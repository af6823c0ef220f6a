// Channel lists on the song tools' command lines: "3,4,15" as a bit set.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>

// Bit c set for each channel c (0 to 15) in the comma-separated list;
// false on an empty item, a number out of range or anything else.
inline bool parseChannelList(const char* list, uint32_t* bits) {
  *bits = 0;
  const char* p = list;
  for (;;) {
    char* end = nullptr;
    errno = 0;
    const long c = std::strtol(p, &end, 10);
    if (end == p || errno || c < 0 || c > 15) return false;
    *bits |= 1u << c;
    if (*end == 0) return true;
    if (*end != ',') return false;
    p = end + 1;
  }
}
