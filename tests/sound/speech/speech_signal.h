// Test helpers: speech rendered from a synthetic buzz, and its harmonic
// spectrum.
#pragma once

#include <cmath>
#include <vector>

#include "sound/speech/speech_synth.h"

namespace speech_test {

constexpr int kRate = 44100;
constexpr int kFrame = 128;  // the synth's control frame at 44.1 kHz

// A pulse train with a whole number of samples per period has every
// harmonic at the same amplitude and folds no alias between them: a flat
// voiced source with spectral lines every kRate / period Hz.
struct PulseTrain {
  int period;
  int phase = 0;
  float next() {
    float v = phase == 0 ? 1.0f : 0.0f;
    if (++phase == period) phase = 0;
    return v;
  }
};

// Renders `frames` samples of `text` driven by a pulse train (period 0: no
// voiced input at all), calling tick once per control frame as the synth does.
// Returns the left channel; `rightMatches` tells whether right was the same.
inline std::vector<float> renderSpeech(SpeechSynth& speech, int period, int frames,
                                       bool* rightMatches = nullptr) {
  std::vector<float> out;
  PulseTrain pulses{period > 0 ? period : 1};
  float buffer[2 * kFrame];
  if (rightMatches) *rightMatches = true;
  while (int(out.size()) < frames) {
    for (int i = 0; i < kFrame; ++i)
      buffer[2 * i] = buffer[2 * i + 1] = period > 0 ? pulses.next() : 0.0f;
    speech.tick();
    speech.render(buffer, kFrame);
    for (int i = 0; i < kFrame; ++i) {
      out.push_back(buffer[2 * i]);
      if (rightMatches && buffer[2 * i + 1] != buffer[2 * i]) *rightMatches = false;
    }
  }
  out.resize(frames);
  return out;
}

inline std::vector<float> renderText(const char* text, int period, int frames) {
  static const char* texts[SpeechSynth::kTextCount];
  texts[0] = text;
  SpeechSynth speech;
  speech.init(kRate);
  speech.setTexts(texts);
  return renderSpeech(speech, period, frames);
}

// Amplitude of harmonic k (frequency k * kRate / period) over `periods` whole
// periods starting at `start`.
inline double harmonicAmplitude(const std::vector<float>& x, int start, int period, int periods,
                                int k) {
  double re = 0, im = 0;
  int n = period * periods;
  for (int i = 0; i < n; ++i) {
    double a = 2.0 * M_PI * double(k) * double(i) / double(period);
    re += x[start + i] * std::cos(a);
    im -= x[start + i] * std::sin(a);
  }
  return std::sqrt(re * re + im * im) / n;
}

// Frequencies of the local maxima of the harmonic envelope up to maxHz.
inline std::vector<double> envelopePeaks(const std::vector<float>& x, int start, int period,
                                         int periods, double maxHz) {
  double f0 = double(kRate) / period;
  int count = int(maxHz / f0);
  std::vector<double> a(count + 2, 0.0);
  for (int k = 1; k <= count + 1; ++k) a[k] = harmonicAmplitude(x, start, period, periods, k);
  std::vector<double> peaks;
  for (int k = 2; k <= count; ++k) {
    if (a[k] > a[k - 1] && a[k] >= a[k + 1]) peaks.push_back(k * f0);
  }
  return peaks;
}

inline double rms(const std::vector<float>& x, int start, int count) {
  double sum = 0;
  for (int i = start; i < start + count; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / count);
}

}  // namespace speech_test
