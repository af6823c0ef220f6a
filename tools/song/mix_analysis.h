// Measurements on rendered songs for the composer's mixing checks: WAV
// input, band energies and pitch-class energies from short-time spectra.
//
// song_voice compares a solo of the speech voice with the whole mix, song
// by syllable; song_changes weighs the harmony heard around every chord
// change against the score's chords. Both read the 16-bit WAVs that
// vantobel-song writes (its --only option makes the solos and stems).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mix {

struct Audio {
  uint32_t rate = 0;
  std::vector<float> mono;  // (left + right) / 2, full scale 1
};

// Reads a 16-bit PCM WAV of one or two channels; false with a message
// naming the file otherwise.
bool readWav(const std::string& path, Audio* audio, std::string* error);

// Short-time power spectra: frames of `size` samples (a power of two),
// Hann-windowed, one every `hop` samples.
class Spectra {
 public:
  Spectra(int size, int hop);
  // Power per bin (size / 2 + 1) of the frame starting at `start` (zero
  // outside the signal).
  const std::vector<double>& frame(const std::vector<float>& signal, long start);
  int size() const { return size_; }
  int hop() const { return hop_; }

 private:
  int size_, hop_;
  std::vector<double> window_, re_, im_, power_;
};

// Energy between lowHz and highHz of signal[begin, end), summed over the
// frames whose centre lies in the span.
double bandEnergy(Spectra& spectra, const std::vector<float>& signal, uint32_t rate, long begin,
                  long end, double lowHz, double highHz);

// Energy per pitch class (0 = C) between lowHz and highHz of
// signal[begin, end), each bin counted to the nearest equal-tempered pitch,
// from the frames that lie wholly inside the span (one centred frame when
// the span is shorter than a frame).
void pitchClassEnergy(Spectra& spectra, const std::vector<float>& signal, uint32_t rate, long begin,
                      long end, double lowHz, double highHz, double out[12]);

double decibels(double energyRatio);

}  // namespace mix
