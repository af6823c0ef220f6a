// Float samples to the 16-bit values the sound card plays.
//
// Shared by the streaming output and the offline soundtrack renderer so that
// both produce the same bytes.
#pragma once

#include <cmath>
#include <cstdint>

constexpr float kPcmScale = 32768.0f;
// Kept inside ±32767 on purpose: a little headroom against hard clipping.
constexpr float kPcmLimit = 32600.0f;

inline int16_t floatToPcm16(float sample, float scale = kPcmScale) {
  float v = sample * scale;
  if (v > kPcmLimit) v = kPcmLimit;
  if (v < -kPcmLimit) v = -kPcmLimit;
  if (v != v) v = 0.0f;  // NaN: silence rather than an undefined conversion
  return static_cast<int16_t>(std::lrint(v));
}

inline void floatsToPcm16(const float* in, int16_t* out, uint32_t count, float scale = kPcmScale) {
  for (uint32_t i = 0; i < count; ++i) out[i] = floatToPcm16(in[i], scale);
}
