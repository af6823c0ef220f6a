// RIFF/WAVE writing, little-endian whatever the host.
#include "tools/song/wav_writer.h"

namespace {

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr int kHeaderBytes = 44;

}  // namespace

WavWriter::~WavWriter() {
  discard();
}

void WavWriter::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!partPath_.empty()) std::remove(partPath_.c_str());
  partPath_.clear();
}

bool WavWriter::open(const std::string& path, uint32_t sampleRate, uint16_t channels) {
  discard();
  path_ = path;
  partPath_ = path + ".part";
  dataBytes_ = 0;
  file_ = std::fopen(partPath_.c_str(), "wb");
  if (!file_) {
    partPath_.clear();
    return false;
  }
  uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                             'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
  putU16(h + 20, 1);  // PCM
  putU16(h + 22, channels);
  putU32(h + 24, sampleRate);
  putU32(h + 28, sampleRate * channels * 2);
  putU16(h + 32, static_cast<uint16_t>(channels * 2));
  putU16(h + 34, 16);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  ok_ = std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  return ok_;
}

bool WavWriter::write(const int16_t* samples, uint32_t count) {
  uint8_t buffer[4096];
  while (count > 0 && ok_) {
    uint32_t n = count < sizeof buffer / 2 ? count : sizeof buffer / 2;
    for (uint32_t i = 0; i < n; ++i) putU16(buffer + 2 * i, static_cast<uint16_t>(samples[i]));
    ok_ = std::fwrite(buffer, 2, n, file_) == n;
    samples += n;
    count -= n;
    dataBytes_ += 2 * n;
  }
  return ok_;
}

bool WavWriter::close() {
  if (!file_) return false;
  uint8_t size[4];
  putU32(size, static_cast<uint32_t>(dataBytes_ + kHeaderBytes - 8));
  ok_ = ok_ && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  putU32(size, static_cast<uint32_t>(dataBytes_));
  ok_ = ok_ && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  ok_ = (std::fclose(file_) == 0) && ok_;
  file_ = nullptr;
  ok_ = ok_ && std::rename(partPath_.c_str(), path_.c_str()) == 0;
  if (ok_) partPath_.clear();
  discard();
  return ok_;
}
