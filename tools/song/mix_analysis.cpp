// WAV input and short-time spectra for the mixing checks.
#include "tools/song/mix_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/blob_writer.h"

namespace mix {

namespace {

// M_PI is a POSIX extension that MinGW's strict C++17 mode leaves out.
constexpr double kPi = 3.14159265358979323846;

// Assembled byte by byte as little-endian, so host byte order and alignment don't matter. The
// casts come before the shifts because a byte promoted to int would overflow at << 24.
uint32_t u32(const unsigned char* p) {
  return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// In-place radix-2 FFT of re + i·im (n a power of two).
void fft(std::vector<double>& re, std::vector<double>& im) {
  const size_t n = re.size();
  // Bit-reversal order: j counts up with its carry running from the top bit down, so it is i
  // mirrored. For n = 8, i = 1 gives j = 4 and i = 3 gives j = 6. Swapping only when i < j keeps a
  // pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * kPi / double(len);
    const double wr = std::cos(angle), wi = std::sin(angle);
    for (size_t i = 0; i < n; i += len) {
      double cr = 1, ci = 0;
      for (size_t k = 0; k < len / 2; ++k) {
        const size_t a = i + k, b = a + len / 2;
        const double xr = re[b] * cr - im[b] * ci, xi = re[b] * ci + im[b] * cr;
        // The b half is written first because it still needs the old a values.
        re[b] = re[a] - xr, im[b] = im[a] - xi;
        re[a] += xr, im[a] += xi;
        // t holds the new cosine until ci has been computed from the old one.
        const double t = cr * wr - ci * wi;
        ci = cr * wi + ci * wr, cr = t;
      }
    }
  }
}

// The frames whose centre lies in [begin, end).
template <typename F>
void eachFrame(Spectra& spectra, long begin, long end, F&& f) {
  // hop must be positive, or the loop never advances.
  const long half = spectra.size() / 2;
  for (long centre = begin; centre < end; centre += spectra.hop()) f(centre - half);
}

}  // namespace

bool readWav(const std::string& path, Audio* audio, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!readWholeFile(path, bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) ||
      std::memcmp(bytes.data() + 8, "WAVE", 4)) {
    *error = path + ": not a WAV file";
    return false;
  }
  uint16_t channels = 0, bits = 0, format = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(&bytes[at + 4]);
    const unsigned char* body = &bytes[at + 8];
    const size_t available = bytes.size() - at - 8;
    if (!std::memcmp(&bytes[at], "fmt ", 4) && size >= 16 && available >= 16) {
      format = u16(body), channels = u16(body + 2), bits = u16(body + 14);
      audio->rate = u32(body + 4);
    } else if (!std::memcmp(&bytes[at], "data", 4)) {
      // The format chunk has to come before the samples; without it format is still 0 and the file
      // is refused here.
      if (format != 1 || bits != 16 || channels < 1 || channels > 2) {
        *error = path + ": not 16-bit PCM in one or two channels";
        return false;
      }
      // A data size larger than the file is cut to the bytes present, and an incomplete last frame
      // is dropped.
      const size_t frames = std::min<size_t>(size, available) / (2 * channels);
      audio->mono.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += int16_t(u16(body + 2 * (channels * i + c)));
        audio->mono[i] = float(sum / channels / 32768.0);
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  *error = path + ": no sample data";
  return false;
}

Spectra::Spectra(int size, int hop)
    : size_(size), hop_(hop), window_(size), re_(size), im_(size), power_(size / 2 + 1) {
  // Dividing by size rather than size - 1 makes the window periodic: size 4 gives 0, 0.5, 1, 0.5.
  for (int i = 0; i < size; ++i) window_[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / size);
}

// The returned reference is to power_, which the next call overwrites. start may be negative.
const std::vector<double>& Spectra::frame(const std::vector<float>& signal, long start) {
  for (int i = 0; i < size_; ++i) {
    const long at = start + i;
    re_[i] = at >= 0 && at < long(signal.size()) ? signal[at] * window_[i] : 0.0;
    im_[i] = 0;
  }
  fft(re_, im_);
  for (size_t k = 0; k < power_.size(); ++k) power_[k] = re_[k] * re_[k] + im_[k] * im_[k];
  return power_;
}

double bandEnergy(Spectra& spectra, const std::vector<float>& signal, uint32_t rate, long begin,
                  long end, double lowHz, double highHz) {
  const double binHz = double(rate) / spectra.size();
  // Keeps the bins whose own frequency lies in the band. At 48000 Hz and size 4096 a bin is 11.72
  // Hz wide, so 100 to 200 Hz takes bins 9 to 17.
  const size_t low = size_t(std::ceil(lowHz / binHz)), high = size_t(highHz / binHz);
  double sum = 0;
  eachFrame(spectra, begin, end, [&](long start) {
    const std::vector<double>& p = spectra.frame(signal, start);
    for (size_t k = low; k <= high && k < p.size(); ++k) sum += p[k];
  });
  return sum;
}

// lowHz must be above 0, since bin 0 has no logarithm and so no pitch.
void pitchClassEnergy(Spectra& spectra, const std::vector<float>& signal, uint32_t rate, long begin,
                      long end, double lowHz, double highHz, double out[12]) {
  for (int pc = 0; pc < 12; ++pc) out[pc] = 0;
  const double binHz = double(rate) / spectra.size();
  const size_t low = size_t(std::ceil(lowHz / binHz)), high = size_t(highHz / binHz);
  std::vector<int> classOf(high + 1, 0);
  for (size_t k = low; k <= high; ++k) {
    // MIDI note 69 is A at 440 Hz. A bin at 450 Hz gives 69.39, rounds to 69 and lands in class 9,
    // A.
    const long midi = std::lround(69 + 12 * std::log2(k * binHz / 440.0));
    classOf[k] = int(((midi % 12) + 12) % 12);
  }
  // Only frames wholly inside the span: what sounds just before it is not in it.
  const long half = spectra.size() / 2;
  // The + 1 admits the last frame that fits, as eachFrame excludes its end. For size 4096 and span
  // 0 to 10000, centres may run from 2048 to 7952.
  eachFrame(spectra, std::min(begin + half, end - half), end - half + 1, [&](long start) {
    const std::vector<double>& p = spectra.frame(signal, start);
    for (size_t k = low; k <= high && k < p.size(); ++k) out[classOf[k]] += p[k];
  });
}

// The factor is 10 because the input is a power ratio: 0.5 gives about -3 dB. Silence gets a
// finite floor instead of minus infinity.
double decibels(double energyRatio) {
  return energyRatio > 0 ? 10 * std::log10(energyRatio) : -300;
}

}  // namespace mix
