// RIFF/WAVE writing, little-endian whatever the host.
#include "tools/song/wav_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "tools/blob_writer.h"

namespace {

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// 12 bytes of RIFF/WAVE, 24 of the fmt chunk and 8 that start the data chunk; close() patches the
// size fields at offsets 4 and 40.
constexpr int kHeaderBytes = 44;

// The side file a signal must not leave behind: a fixed buffer, because the
// handler may only call async-signal-safe functions.
char gPartPath[4096];
volatile sig_atomic_t gPartPathSet = 0;

// Restoring the default action and raising the signal again makes the process end by that signal,
// so its caller sees the interruption.
void removePartAndDie(int sig) {
  if (gPartPathSet) unlink(gPartPath);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// Names the side file the handler removes; an empty name disarms it. The flag drops before the
// copy and rises after it, so a signal in between never finds a half-copied path.
void guardPartPath(const std::string& part) {
  static bool installed = false;
  gPartPathSet = 0;
  if (part.empty() || part.size() >= sizeof gPartPath) return;
  std::memcpy(gPartPath, part.c_str(), part.size() + 1);
  gPartPathSet = 1;
  if (installed) return;
  installed = true;
#ifdef SIGHUP
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, removePartAndDie);
#else
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, removePartAndDie);
#endif
}

// Only a regular file (not reached through a link) or a free name is
// replaced by renaming; every other kind of target is written in place.
bool replaceByRenaming(const std::string& path) {
  struct stat st;
#ifdef _WIN32
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;  // no links to follow there
#else
  // lstat looks at a link itself, so a link fails the regular-file test below. An error other than
  // a missing name gives false too, and open() then tries the name directly.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
#endif
  return S_ISREG(st.st_mode);
}

// The RIFF size leaves out the first 8 bytes of the file: 4 data bytes give 40 and 4. At
// kMaxDataBytes it is exactly 0xFFFFFFFF, so neither cast loses bits.
void sizeFields(uint64_t dataBytes, uint8_t riff[4], uint8_t data[4]) {
  putU32(riff, static_cast<uint32_t>(dataBytes + kHeaderBytes - 8));
  putU32(data, static_cast<uint32_t>(dataBytes));
}

}  // namespace

WavWriter::~WavWriter() {
  discard();
}

bool WavWriter::fail(const char* what) {
  error_ = std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno);
  ok_ = false;
  return false;
}

// The guard drops last, so a signal arriving before the removal still finds the path. After a
// successful close() partPath_ is already empty and nothing is removed.
void WavWriter::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!partPath_.empty()) std::remove(partPath_.c_str());
  partPath_.clear();
  guardPartPath("");
}

bool WavWriter::open(const std::string& path, uint32_t sampleRate, uint16_t channels,
                     uint64_t expectedFrames) {
  discard();
  path_ = path;
  error_.clear();
  dataBytes_ = 0;
  ok_ = true;
  const uint64_t expectedBytes = expectedFrames * 2u * channels;
  if (expectedBytes > kMaxDataBytes) {
    error_ = "cannot write " + path + ": a WAV holds at most 4 GiB";
    return ok_ = false;
  }
  partPath_ = replaceByRenaming(path) ? path + ".part" : "";
  file_ = std::fopen(partPath_.empty() ? path.c_str() : partPath_.c_str(), "wb");
  if (!file_) {
    // No side file was opened, so a later discard() must not remove one of that name.
    partPath_.clear();
    return fail("write");
  }
  guardPartPath(partPath_);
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
  sizeFields(expectedFrames > 0 ? expectedBytes : kMaxDataBytes, h + 4, h + 40);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) return fail("write");
  return true;
}

// Counts samples, not frames: a stereo frame is 2. After a failure ok_ stays false and later calls
// are refused until the next open().
bool WavWriter::write(const int16_t* samples, uint32_t count) {
  if (!file_ || !ok_) return false;
  if (dataBytes_ + 2ull * count > kMaxDataBytes) {
    error_ = "cannot write " + path_ + ": a WAV holds at most 4 GiB";
    return ok_ = false;
  }
  uint8_t buffer[4096];
  while (count > 0) {
    uint32_t n = count < sizeof buffer / 2 ? count : sizeof buffer / 2;
    for (uint32_t i = 0; i < n; ++i) putU16(buffer + 2 * i, static_cast<uint16_t>(samples[i]));
    if (std::fwrite(buffer, 2, n, file_) != n) return fail("write");
    samples += n;
    count -= n;
    dataBytes_ += 2 * n;
  }
  return true;
}

// After a failure only the closing and cleanup still run, so the first error's message survives.
// The rename waits for fclose, whose last flush can still fail; a failed seek is no error.
bool WavWriter::close() {
  if (!file_) return false;
  if (ok_ && std::fflush(file_) != 0) fail("write");
  // An output that cannot seek keeps the sizes written up front.
  uint8_t riff[4], data[4];
  sizeFields(dataBytes_, riff, data);
  if (ok_ && std::fseek(file_, 4, SEEK_SET) == 0) {
    const bool patched = std::fwrite(riff, 1, 4, file_) == 4 &&
                         std::fseek(file_, 40, SEEK_SET) == 0 &&
                         std::fwrite(data, 1, 4, file_) == 4;
    if (!patched) fail("write");
  }
  if (std::fclose(file_) != 0 && ok_) fail("write");
  file_ = nullptr;
  if (ok_ && !partPath_.empty()) {
    if (!replaceFile(partPath_, path_)) {
      fail("replace");
    } else {
      partPath_.clear();
    }
  }
  discard();
  return ok_;
}
