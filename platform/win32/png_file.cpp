// PNG files without a compression library: the image data goes into
// deflate's stored blocks, which every PNG reader accepts. The files are
// about as large as the raw pixels; they are stills for comparison, not for
// shipping.
#include "platform/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t crcTable(uint32_t n) {
  uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) table[i] = crcTable(i);
    made = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  putU32(out, crc32(out->data() + start, out->size() - start));
}

// The zlib stream of `raw`: header, stored blocks of at most 65535 bytes,
// Adler-32 of the uncompressed bytes.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
  constexpr size_t kBlock = 65535;
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  do {
    const size_t n = raw.size() - at < kBlock ? raw.size() - at : kBlock;
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  putU32(&z, (b << 16) | a);
  return z;
}

}  // namespace

PngWriteResult writePngFile(const char* path, int width, int height, const uint8_t* rgba) {
  PngWriteResult result;
  if (width <= 0 || height <= 0 || !rgba) {
    result.error = "a picture without pixels";
    return result;
  }
  const size_t row = static_cast<size_t>(4) * width;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgba + row * y, rgba + row * (y + 1));
  }
  std::vector<uint8_t> header;
  putU32(&header, static_cast<uint32_t>(width));
  putU32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(),
                {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(&file, "IHDR", header);
  putChunk(&file, "IDAT", storedZlib(raw));
  putChunk(&file, "IEND", {});
  FILE* out = std::fopen(path, "wb");
  if (!out) {
    result.error = std::strerror(errno);
    return result;
  }
  bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (!ok) result.error = std::strerror(errno);
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    result.error = std::strerror(errno);
  }
  if (!ok) std::remove(path);  // nothing half-written stays behind
  result.ok = ok;
  return result;
}
