// Oscillator waveforms. Each mode is its own loop over the block so that the
// per-sample work is only the waveform arithmetic.
#include "sound/dsp/oscillator.h"

#include <initializer_list>

#include "sound/lanes/dispatch.h"

namespace synth {

namespace {

constexpr uint32_t kNoiseSeeds[3] = {0xDEADBEEFu, 0xBAADF00Du, 0xD3ADC0DEu};

// Combines one oscillator sample y with the voice buffer.
inline float addOrRing(float b, float y, bool ring) {
  return ring ? b * y : b + y;
}
inline float replaceOrRing(float b, float y, bool ring) {
  return ring ? b * y : y;
}

}  // namespace

namespace {

// The first i ≥ 0 with i·inc ≥ d, from d times the increment's reciprocal:
// the double product lands within one of it (d < 2^41) and the integer
// products settle the rest exactly, without a divider's latency per edge.
int firstSampleReaching(int64_t d, uint32_t inc, double inverseInc) {
  if (d <= 0) return 0;
  int64_t i = int64_t(double(d) * inverseInc);
  while (i * int64_t(inc) < d) ++i;
  while (i > 0 && (i - 1) * int64_t(inc) >= d) --i;
  return int(i);
}

}  // namespace

// Works on the unwrapped phase S(i) = start + i·inc + 2^32 in 64 bits, where
// sample i covers (S(i) − inc, S(i)] and its edges are the points k·2^32
// (wraps) and k·2^32 + c (break points). Stepping from point to point costs
// a few operations per edge instead of a test per sample; the offset of one
// cycle keeps everything positive.
int listPhaseEdges(uint32_t start, uint32_t inc, uint32_t bp, int n, uint16_t* list) {
  if (inc == 0 || n <= 0) return 0;
  constexpr int64_t kCycle = int64_t(1) << 32;
  const int64_t s0 = int64_t(start) + kCycle;
  const int64_t low = s0 - int64_t(inc);                    // points above this count
  const int64_t high = s0 + int64_t(n - 1) * int64_t(inc);  // and up to this
  const double inverseInc = 1.0 / double(inc);
  int m = 0;
  for (int64_t k = low / kCycle; k * kCycle <= high; ++k) {
    for (const int64_t point : {k * kCycle, k * kCycle + int64_t(bp)}) {
      if (point <= low || point > high) continue;
      const int i = firstSampleReaching(point - s0, inc, inverseInc);
      if (m == 0 || list[m - 1] != i) list[m++] = uint16_t(i);
    }
  }
  return m;
}

namespace {

struct TriSawSlope {
  float g, m1, m2, c, d;
};

// The one-slope mean of every sample, added or rung into b; the edge
// samples are redone after.
struct TriSawSlopes {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* b, const uint32_t& start, const uint32_t& inc,
                                    const uint32_t& bp, const TriSawSlope& k, const bool& ring,
                                    const int& n) {
    uint32_t ph = start;
    for (int i = 0; i < n; ++i) {
      const float m = ph < bp ? k.m1 : k.m2;  // 101: all below c; 000: all above
      const float y = k.g + m * (2.0f * (unitFromU32(ph) - k.c) - k.d);
      b[i] = ring ? b[i] * y : b[i] + y;
      ph += inc;
    }
  }
};

struct PulseLevels {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* b, const uint32_t& start, const uint32_t& inc,
                                    const uint32_t& bp, const float& g, const bool& ring,
                                    const int& n) {
    uint32_t ph = start;
    for (int i = 0; i < n; ++i) {
      const float y = ph < bp ? g : -g;
      b[i] = ring ? b[i] * y : b[i] + y;
      ph += inc;
    }
  }
};

// Edge samples of a band-limited wave: their buffer values before the
// one-slope loop, and their exact means.
struct EdgeSamples {
  uint16_t index[kMaxFrameSize];
  float before[kMaxFrameSize];
  float mean[kMaxFrameSize];
  int count;

  void keep(const float* b) {
    for (int e = 0; e < count; ++e) before[e] = b[index[e]];
  }
  // What combining the means with the kept values gives.
  void apply(float* b, bool ring) const {
    for (int e = 0; e < count; ++e) b[index[e]] = ring ? before[e] * mean[e] : before[e] + mean[e];
  }
};

// A running phase rather than start + i·inc: u32 sums wrap the same way, and
// the loop vectorises.
struct SineWave {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* b, const uint32_t& start, const uint32_t& inc,
                                    const float& g, const bool& ring, const int& n) {
    uint32_t ph = start;
    for (int i = 0; i < n; ++i) {
      uint32_t u = ph + 0x40000000u;
      u = u >= 0x80000000u ? ~u : u;
      const float t = unitFromU32(u << 1);
      const float y = g * sinePolynomial(kPi * t - kHalfPi);
      b[i] = ring ? b[i] * y : b[i] + y;
      ph += inc;
    }
  }
};

}  // namespace

void Oscillator::reset(int index) {
  phase = 0;
  noiseLow = 0;
  noiseBand = 0;
  seed = kNoiseSeeds[(index - 1) % 3];
}

void Oscillator::set(const float* p, const RateConstants& k) {
  const auto input = [&](int i) {
    return i < 6 ? p[i] : i == 6 ? note : i == 7 ? k.noteIncrementBase : k.srFactor;
  };
  if (setMemo.repeats(input)) return;
  mode = roundToInt(p[0]);
  ring = roundToInt(p[1]);
  pitch = (p[2] - 64.0f) + (p[3] - 64.0f) / 128.0f;
  gain = p[5] / 128.0f;
  float color = p[4] / 128.0f;
  // Colour 128 wraps to 0, the same as colour 0.
  breakPoint = roundToU32(color * 2147483648.0f) * 2u;
  noiseDamping = 1.0f - std::sqrt(color);
  updatePitch(k);
}

void Oscillator::updatePitch(const RateConstants& k) {
  noiseCutoff = cutoffCurve((pitch + 64.0f) / 128.0f, p10) * k.srFactor;
  increment =
      roundToU32(k.noteIncrementBase * pitchCurve((note + pitch - 60.0f) / 12.0f, exp2Curve));
}

void Oscillator::render(float* buffer, int n, const float* auxA, const float* auxB) {
  // The band-limited modes keep their edge samples on the stack, a frame's
  // worth; longer requests (only outside the synth, whose frames are
  // shorter) go in pieces.
  for (int done = 0; done < n; done += kMaxFrameSize) {
    const int m = n - done < kMaxFrameSize ? n - done : kMaxFrameSize;
    float* b = buffer + done;
    switch (mode & 7) {
      case kOscOff:
        break;
      case kOscTriSaw:
        renderTriSaw(b, m);
        break;
      case kOscPulse:
        renderPulse(b, m);
        break;
      case kOscSine:
        renderSine(b, m);
        break;
      case kOscNoise:
        renderNoise(b, m);
        break;
      case kOscFm:
        renderFm(b, m);
        break;
      case kOscAuxA:
        renderAux(b, m, auxA ? auxA + 2 * done : nullptr);
        break;
      case kOscAuxB:
        renderAux(b, m, auxB ? auxB + 2 * done : nullptr);
        break;
    }
  }
}

// The ideal wave rises linearly from −g at 0 to +g at c and falls back to −g
// at 1. Each case of the interval [φ − δ, φ] against c and the wrap gets its
// closed-form mean; A, W, C are: previous phase below c, interval wrapped,
// phase below c. Most samples lie on one slope: the listed samples whose
// interval holds an edge get their exact means first, one loop adds the
// slope case into every sample (it vectorises), and the edge samples are
// then set from their kept buffer values. A step below the phase's float
// resolution (d = 0) leaves no interval to average over: every sample is
// the wave at its phase, which the slope loop alone gives.
void Oscillator::renderTriSaw(float* b, int n) {
  const float g = gain;
  const float c = unitFromU32(breakPoint);
  const float d = unitFromU32(increment);
  const float invD = d > 0.0f ? 1.0f / d : 0.0f;
  const float m1 = g / c;
  const float m2 = -g / (1.0f - c);
  const float oneMinusD = 1.0f - d;
  const uint32_t start = phase, inc = increment, bp = breakPoint;
  EdgeSamples edges;
  edges.count = d > 0.0f ? listPhaseEdges(start, inc, bp, n, edges.index) : 0;
  for (int e = 0; e < edges.count; ++e) {
    const uint32_t ph = start + uint32_t(edges.index[e]) * inc;
    const bool a = ph - inc < bp, w = ph < inc, cc = ph < bp;
    const float x1 = unitFromU32(ph) - c;
    float& y = edges.mean[e];
    switch ((a ? 4 : 0) | (w ? 2 : 0) | (cc ? 1 : 0)) {
      case 6:
        y = g + m2 * (2.0f * x1 - d);
        break;  // 110 and 001 cannot occur
      case 1:
        y = g + m1 * (2.0f * x1 - d);
        break;
      case 4:  // 100: crosses c upwards
        y = g + (m2 * x1 * x1 - m1 * (x1 - d) * (x1 - d)) * invD;
        break;
      case 3: {  // 011: wraps, ends below c
        const float u = 1.0f + x1 - d;
        y = g - (m2 * u * u - m1 * x1 * x1 + g) * invD;
        break;
      }
      case 2:  // 010: wraps, starts and ends above c
        y = g - (m2 * oneMinusD * (2.0f * x1 + oneMinusD) + g) * invD;
        break;
      default:  // 111: wraps, starts and ends below c
        y = g - (m1 * oneMinusD * (2.0f * x1 + oneMinusD) + g) * invD;
        break;
    }
  }
  const bool isRing = ring & 1;
  edges.keep(b);
  dispatch<TriSawSlopes>(b, start, inc, bp, TriSawSlope{g, m1, m2, c, d}, isRing, n);
  edges.apply(b, isRing);
  phase = start + uint32_t(n) * inc;
}

// +g below c, −g above: the mean is ±g except where an edge falls inside the
// interval. As for the saw, a step of d = 0 has no edge samples.
void Oscillator::renderPulse(float* b, int n) {
  const float g = gain;
  const float c = unitFromU32(breakPoint);
  const float d = unitFromU32(increment);
  const float gOverD = d > 0.0f ? 2.0f * g / d : 0.0f;
  const uint32_t start = phase, inc = increment, bp = breakPoint;
  EdgeSamples edges;
  edges.count = d > 0.0f ? listPhaseEdges(start, inc, bp, n, edges.index) : 0;
  for (int e = 0; e < edges.count; ++e) {
    const uint32_t ph = start + uint32_t(edges.index[e]) * inc;
    const bool a = ph - inc < bp, w = ph < inc, cc = ph < bp;
    const float f = unitFromU32(ph);
    float& y = edges.mean[e];
    switch ((a ? 4 : 0) | (w ? 2 : 0) | (cc ? 1 : 0)) {
      case 6:
        y = -g;
        break;
      case 1:
        y = g;
        break;
      case 4:
        y = g + gOverD * (c - f);
        break;
      case 3:
        y = -g + gOverD * f;
        break;
      case 2:
        y = -g + gOverD * c;
        break;
      default:
        y = g + gOverD * (c - 1.0f);
        break;
    }
  }
  const bool isRing = ring & 1;
  edges.keep(b);
  dispatch<PulseLevels>(b, start, inc, bp, g, isRing, n);
  edges.apply(b, isRing);
  phase = start + uint32_t(n) * inc;
}

// Folding the phase onto a half cycle lets the short polynomial serve the
// whole cycle without a range reduction per sample.
void Oscillator::renderSine(float* b, int n) {
  dispatch<SineWave>(b, phase, increment, gain, (ring & 1) != 0, n);
  phase += uint32_t(n) * increment;
}

void Oscillator::renderNoise(float* b, int n) {
  const bool isRing = ring & 1;
  const float g = gain;
  const float f = noiseCutoff;
  const float d = noiseDamping;
  float low = noiseLow, band = noiseBand;
  uint32_t s = seed;
  for (int i = 0; i < n; ++i) {
    float y;
    noiseStep(s, low, band, f, d, g, y);
    b[i] = addOrRing(b[i], y, isRing);
    phase += increment;
  }
  seed = s;
  noiseLow = low;
  noiseBand = band;
}

// The buffer (the previous oscillators' sum) modulates the phase; the extra
// full cycle keeps the argument positive for buffers above −0.5.
void Oscillator::renderFm(float* b, int n) {
  const bool isRing = ring & 1;
  const float g = gain;
  for (int i = 0; i < n; ++i) {
    const float x = kTwoPi * (2.0f * b[i] + 1.0f + unitFromU32(phase));
    const float y = g * reducedSine(x);
    b[i] = replaceOrRing(b[i], y, isRing);
    phase += increment;
  }
}

void Oscillator::renderAux(float* b, int n, const float* bus) {
  const bool isRing = ring & 1;
  const float g = 0.6f * gain;
  for (int i = 0; i < n; ++i) {
    const float y = g * (bus[2 * i] + bus[2 * i + 1]);
    b[i] = replaceOrRing(b[i], y, isRing);
    phase += increment;
  }
}

}  // namespace synth
