// A 16-bit PCM WAV file written as it goes.
//
// A regular file, or a name nothing has yet, is written to a side file that
// takes the name only once everything reached the disk, so a failed or
// cut-short render (also one stopped by SIGINT, SIGTERM or SIGHUP) never
// leaves a half-written WAV nor replaces an older one. Anything else (a
// pipe, a fifo, a device, a symbolic link) is written straight to: that is
// what -o /dev/stdout and a fifo need, and a link is written through rather
// than replaced. The header's sizes are written up front when the caller
// knows the length; otherwise they are filled in at close where the output
// can seek, and stay at their maximum ("read to the end") where it cannot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  // The RIFF sizes are 32-bit: the data may not pass this.
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

  ~WavWriter();
  // expectedFrames 0: the length is not known yet.
  bool open(const std::string& path, uint32_t sampleRate, uint16_t channels,
            uint64_t expectedFrames = 0);
  bool write(const int16_t* samples, uint32_t count);
  // False when anything failed to reach the output.
  bool close();
  // Why the last open, write or close failed, naming the file.
  const std::string& error() const { return error_; }

  // The most frames of `channels` a WAV can hold.
  static uint64_t maxFrames(uint16_t channels) { return kMaxDataBytes / (2u * channels); }

 private:
  bool fail(const char* what);
  void discard();

  FILE* file_ = nullptr;
  std::string path_, partPath_, error_;
  uint64_t dataBytes_ = 0;
  bool ok_ = true;
};
