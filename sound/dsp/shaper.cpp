// Shaper mappings. The per-sample mappings of modes 0-3 are shared by the mono
// and the stereo renders; the decimator and filter modes keep per-side state.
#include "sound/dsp/shaper.h"

#include <algorithm>
#include <cstring>

#include "sound/lanes/dispatch.h"

namespace synth {

// Shapes a mono or interleaved stereo block according to mode, using coefficients that set must
// have prepared. Both renders first offer the block to mapSamples, which handles the stateless
// modes and returns false for the rest. The decimator and filter modes then run here, because
// their counter, held samples and filter states must survive from one block to the next. Resetting
// clears only that running state and leaves the coefficients in place.
void Shaper::reset() {
  counter = 0;
  held[0] = held[1] = 0;
  filters[0].reset();
  filters[1].reset();
}

void Shaper::set(const float* p, const RateConstants& rates) {
  mode = roundToInt(p[0]);
  // An input gain parameter of 32 gives a gain of 1, and 128 gives 2^6 = 64. The memo compares
  // arguments only, so it must be given the same curve on every call.
  inputGain = gainCurve((p[1] - 32.0f) / 16.0f, exp2Curve);
  const float a = p[2], b = p[3];
  switch (mode) {
    case kShaperOverdrive:
      // Dividing by the arctangent of the gain offsets the level change that more drive brings.
      // The gain is a power of two and so above zero, which keeps the divisor nonzero.
      outputGain = (a / 128.0f) / arctangent(inputGain, [](float x) { return std::atan(x); });
      bias = ((b - 64.0f) / 64.0f) * inputGain;
      break;
    case kShaperClip:
      outputGain = a / 128.0f;
      bias = ((b - 64.0f) / 64.0f) * inputGain;
      break;
    case kShaperCrusher: {
      // A sample is scaled to a count of steps, rounded, then multiplied back up. With a = 1 and
      // gain 1 the step is 257, so 0.5 becomes 63.75, rounds to 64 and returns as 16448 / 32768,
      // about 0.502.
      const float steps = 256.0f * a + 1.0f;
      crushStep = roundToInt(steps);
      crushScale = inputGain * 32768.0f / steps;
      crushMask = static_cast<uint32_t>(roundToInt(b)) << 9;
      break;
    }
    case kShaperDecimator:
      // The rate is the fraction of a 2^32 cycle added per sample. For a = 64, p10 gives 1/32, the
      // rate is 2^27, and the counter carries once every 32 samples.
      rate = roundToU32(p10(a / 128.0f) * 2147483648.0f) * 2u;
      break;
    default:
      if (mode >= kShaperFirstFilter && mode <= kShaperLastFilter) {
        filters[0].set(static_cast<float>(mode - 4), a, b, rates);
        filters[1].set(static_cast<float>(mode - 4), a, b, rates);
      }
      break;
  }
}

namespace {

inline float crush(float x, float scale, int32_t step, uint32_t mask) {
  // The multiply wraps like the 32-bit register it models.
  int32_t k = static_cast<int32_t>(static_cast<uint32_t>(std::lrint(x * scale)) *
                                   static_cast<uint32_t>(step));
  k = std::min(std::max(k, -32767), 32767);
  // The mask is applied after the clamp, so it flips bits of the limited value and its result is
  // not limited again.
  k = static_cast<int32_t>(static_cast<uint32_t>(k) ^ mask);
  return static_cast<float>(k) / 32768.0f;
}

// The overdrive a register of samples at a time.
struct Overdrive {
  template <class Build>
  static SYNTH_SHARED_BODY void run(const float* in, float* out, const int& count,
                                    const float& gain, const float& bias, const float& outGain) {
    typedef typename Build::V V;
    constexpr int w = int(sizeof(V) / sizeof(float));
    const V g = V{} + gain, b = V{} + bias, o = V{} + outGain;
    int i = 0;
    // Only whole registers are handled here: with w = 4 and count = 10, samples 0 to 7 go through
    // this loop and 8 and 9 through the scalar one. Each register is loaded in full before it is
    // stored, so in and out may be the same buffer.
    for (; i + w <= count; i += w) {
      V x, y;
      std::memcpy(&x, in + i, sizeof x);
      overdriveStep(x, g, b, o, y);
      std::memcpy(out + i, &y, sizeof y);
    }
    for (; i < count; ++i) overdriveStep(in[i], gain, bias, outGain, out[i]);
  }
};

// Modes 0-3 map each sample on its own; `stride` walks one or both sides.
// Returns false for modes that are not plain mappings.
bool mapSamples(const Shaper& sh, const float* in, float* out, int count) {
  switch (sh.mode) {
    case kShaperOff:
      if (in != out) std::copy(in, in + count, out);
      return true;
    case kShaperOverdrive:
      dispatch<Overdrive>(in, out, count, sh.inputGain, sh.bias, sh.outputGain);
      return true;
    case kShaperClip:
      for (int i = 0; i < count; ++i) clipStep(in[i], sh.inputGain, sh.bias, sh.outputGain, out[i]);
      return true;
    case kShaperCrusher:
      for (int i = 0; i < count; ++i)
        out[i] = crush(in[i], sh.crushScale, sh.crushStep, sh.crushMask);
      return true;
    default:
      return false;
  }
}

}  // namespace

void Shaper::renderMono(const float* in, float* out, int n) {
  if (mapSamples(*this, in, out, n)) return;
  if (mode == kShaperDecimator) {
    for (int i = 0; i < n; ++i) {
      const uint32_t before = counter;
      counter += rate;
      // An unsigned sum smaller than its old value means the counter wrapped, which is the moment
      // to take a new sample.
      if (counter < before) held[0] = in[i];
      out[i] = held[0];
    }
  } else if (mode >= kShaperFirstFilter && mode <= kShaperLastFilter) {
    filters[0].render(in, out, n);
  } else if (in != out) {
    std::copy(in, in + n, out);
  }
}

void Shaper::renderStereo(float* buffer, int n) {
  if (mapSamples(*this, buffer, buffer, 2 * n)) return;
  if (mode == kShaperDecimator) {
    for (int i = 0; i < n; ++i) {
      // One counter serves both sides, so left and right are always sampled at the same instant.
      const uint32_t before = counter;
      counter += rate;
      if (counter < before) {
        held[0] = buffer[2 * i];
        held[1] = buffer[2 * i + 1];
      }
      buffer[2 * i] = held[0];
      buffer[2 * i + 1] = held[1];
    }
  } else if (mode >= kShaperFirstFilter && mode <= kShaperLastFilter) {
    filters[0].render(buffer, buffer, n, 2);
    filters[1].render(buffer + 1, buffer + 1, n, 2);
  }
}

}  // namespace synth
