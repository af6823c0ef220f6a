// Names and characters of outline faces: the metric-compatible stand-ins
// and the ANSI code page, the one the show's texts are written in.
#include <cctype>

#include "platform/common/glyph_shape.h"

namespace {

// The ANSI code page's (Windows-1252) characters 0x80..0x9F; 0 = undefined.
// The rest of 0..255 is Latin-1 and maps to itself.
constexpr uint16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool sameFaceName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

}  // namespace

bool metricCompatibleFace(const char* requested, const char* family) {
  static const char* const kAliases[][3] = {
      {"Arial", "Liberation Sans", "Arimo"},
  };
  if (sameFaceName(family, requested)) return true;
  for (const auto& row : kAliases) {
    if (!sameFaceName(row[0], requested)) continue;
    for (const char* alias : row) {
      if (sameFaceName(family, alias)) return true;
    }
  }
  return false;
}

uint32_t ansiToUnicode(uint32_t code) {
  if (code >= 0x80 && code < 0xA0) return kAnsiHigh[code - 0x80];
  return code;
}
