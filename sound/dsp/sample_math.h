// Arithmetic shared by every synth module: the sample-rate constants, the
// parameter curves, exact float/integer conversions and the fast sine and
// arctangent approximations.
//
// Everything is single precision. Float-to-integer conversions round to
// nearest with ties to even (the default rounding mode, which the render
// guard enforces). Phases are u32 so that one cycle is exactly 2^32 units.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sound/lanes/frame.h"
#include "sound/lanes/vector.h"

#if defined(__x86_64__) && defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace synth {

// Added to signals at a few named points so that decaying states settle on
// representable values instead of drifting into denormals.
constexpr float kEpsilon = 3.814697265625e-06f;  // 2^-18
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kHalfPi = 1.57079632679490f;

// Constants that depend only on the sample rate, computed once at init.
struct RateConstants {
  uint32_t sampleRate = 44100;
  float noteIncrementBase = 0;       // phase step of middle C one octave down, per sample
  float srFactor = 1;                // 44100 / sampleRate
  float shelfSin = 0, shelfCos = 1;  // of 2π·150 Hz / sampleRate
  float dcCoefficient = 0;           // 1 − 126 / sampleRate
  int frameSize = 128;               // control frame in samples
  float inverseFrameSize = 1.0f / 128;

  static RateConstants forRate(uint32_t sampleRate);
};

// The 64-bit conversion in the current rounding mode, as lrint/llrint do it
// on x86-64, without the library call they compile to.
inline int64_t roundToInt64(float x) {
#if defined(__x86_64__) && defined(__SSE__)
  return _mm_cvtss_si64(_mm_set_ss(x));
#else
  return std::llrint(x);
#endif
}
inline int32_t roundToInt(float x) {
  return static_cast<int32_t>(roundToInt64(x));
}
// For values up to 2^32 (phases): wraps like a 32-bit register would.
inline uint32_t roundToU32(float x) {
  return static_cast<uint32_t>(roundToInt64(x));
}

// The last result of a per-frame curve such as exp2, kept with its argument:
// most parameters hold still from one control frame to the next, and a
// repeated argument (compared bit for bit, so −0 and +0 stay apart) gives the
// same result without the call.
struct CurveMemo {
  uint32_t argument = 0;
  float result = 0;
  bool valid = false;

  template <typename Curve>
  float operator()(float x, Curve curve) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (!valid || bits != argument) {
      argument = bits;
      result = curve(x);
      valid = true;
    }
    return result;
  }
};

inline float exp2Curve(float x) {
  return std::exp2(x);
}

inline float p10(float x) {
  return std::exp2(10.0f * (x - 1.0f));
}
inline float p11(float x) {
  return std::exp2(11.0f * (x - 1.0f));
}

inline uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float bitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The inputs of a module's last set, kept bit for bit: a set computes its
// coefficients from its inputs alone, so when they repeat (as most do from
// one control frame to the next) the coefficients are already in place.
// The inputs are read where they are (input(i) for i < N) rather than
// copied together first: a block compare right after the copy's stores
// would stall on them.
template <int N>
struct SetMemo {
  uint32_t inputs[N];
  bool valid = false;

  // True when the inputs equal the last ones; otherwise keeps them.
  template <class Input>
  bool repeats(Input input) {
    bool same = valid;
    for (int i = 0; i < N && same; ++i) same = floatBits(input(i)) == inputs[i];
    if (same) return true;
    for (int i = 0; i < N; ++i) inputs[i] = floatBits(input(i));
    valid = true;
    return false;
  }
};

// x / 2^32 from the top 23 bits of x, as the float 1.mantissa minus 1; exact
// and always below 1.
inline float unitFromU32(uint32_t x) {
  return bitsFloat(0x3F800000u | (x >> 9)) - 1.0f;
}

// Triangle of a phase: rises over the first half cycle, falls over the second.
inline uint32_t triangleFromPhase(uint32_t phase) {
  uint32_t doubled = phase << 1;
  return phase >= 0x80000000u ? ~doubled : doubled;
}

// Odd polynomial for sin(θ), accurate on [−π/2, π/2].
inline float sinePolynomial(float t) {
  float t2 = t * t;
  return t * (1.0f + t2 * (-0.16666f + t2 * (0.0083143f - 0.00018542f * t2)));
}

// std::fmod(x, kTwoPi), without the library call for the phases that FM
// and the LFOs pass (within four cycles of 0). Each subtraction below takes
// away at most the value it is subtracted from and at least half of it, so
// it is exact (Sterbenz), and the result is the exact remainder that fmod
// returns.
inline float remainderOfCycle(float x) {
  const float a = std::fabs(x);
  if (a < kTwoPi) return x;
  if (!(a < 4.0f * kTwoPi)) return std::fmod(x, kTwoPi);
  float r = a >= 2.0f * kTwoPi ? a - 2.0f * kTwoPi : a;
  if (r >= kTwoPi) r -= kTwoPi;
  return std::copysign(r, x);
}

// sin(x) for any x by reduction into the polynomial's range.
inline float reducedSine(float x) {
  float r = remainderOfCycle(x);
  // fmod keeps the sign of x; shifting negative remainders up a cycle keeps
  // the fold below valid for them too (FM drives x negative).
  if (r < 0.0f) r += kTwoPi;
  if (r <= kHalfPi) return sinePolynomial(r);
  if (r <= 3.0f * kHalfPi) return sinePolynomial(kPi - r);
  return sinePolynomial(r - kTwoPi);
}

// The overdrive's arctangent, into out: T is float or a vector of floats,
// with the same operations per value. Its two rational forms carry slightly
// different constants, and the outer form is used for every magnitude
// outside [1, 2), which makes the curve fall back towards 0 for large
// inputs; that is the overdrive's character and is kept. Both forms are
// written as offset + num / den with the operands selected, so that a loop
// needs no branch on the input (0 + x is exact).
template <typename T>
inline void arctangent(const T& v, T& out) {
  typedef typename Bits<T>::I I;
  I bits;
  sameBits(v, bits);
  const I magnitudeBits = bits & 0x7FFFFFFF;
  T a;
  sameBits(magnitudeBits, a);
  const T a2 = a * a;
  const auto inner = ((magnitudeBits >> 23) & 0xFF) == 127;
  const T num = inner ? T(a * (-a2 - 0.431597974f)) : T(a * (0.43157974f * a2 + 1.0f));
  const T den = inner ? T(a2 * (a2 + 0.76443945f) + 0.05831938f)
                      : T(a2 * (0.05831938f * a2 + 0.76443945f) + 1.0f);
  const T offset = inner ? T(T{} + kHalfPi) : T{};
  const T s = v < 0.0f ? T(T{} - 1.0f) : T(T{} + 1.0f);
  out = s * (offset + num / den);
}

inline float atanApprox(float v) {
  float y;
  arctangent(v, y);
  return y;
}

}  // namespace synth
