// A 16-bit PCM WAV file written as it goes; the sizes in the header are
// filled in when it is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  ~WavWriter();
  bool open(const std::string& path, uint32_t sampleRate, uint16_t channels);
  bool write(const int16_t* samples, uint32_t count);
  // False when anything failed to reach the disk.
  bool close();

 private:
  FILE* file_ = nullptr;
  uint64_t dataBytes_ = 0;
  bool ok_ = true;
};
