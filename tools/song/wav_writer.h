// A 16-bit PCM WAV file written as it goes; the sizes in the header are
// filled in when it is closed. The samples go to a side file that takes the
// file's name only once everything reached the disk, so a failed or cut-short
// render never leaves a half-written WAV (nor replaces an older one).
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
  void discard();

  FILE* file_ = nullptr;
  std::string path_, partPath_;
  uint64_t dataBytes_ = 0;
  bool ok_ = true;
};
