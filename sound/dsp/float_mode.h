// Scoped floating-point mode for the synth's render and event calls: round to
// nearest (ties to even), denormals flushed to zero on input and output. The
// caller's control state, sticky flags included, is restored on exit.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define VANTOBEL_HAVE_MXCSR 1
#else
#include <cfenv>
#endif

namespace synth {

class FloatModeGuard {
 public:
#if VANTOBEL_HAVE_MXCSR
  FloatModeGuard() : saved_(_mm_getcsr()) {
    constexpr unsigned kRoundingBits = 0x6000u;
    constexpr unsigned kFlushToZero = 0x8000u;
    constexpr unsigned kDenormalsAreZero = 0x0040u;
    _mm_setcsr((saved_ & ~kRoundingBits) | kFlushToZero | kDenormalsAreZero);
  }
  ~FloatModeGuard() {
    _mm_setcsr(saved_);
  }
#else
  FloatModeGuard() : saved_(std::fegetround()) {
    std::fesetround(FE_TONEAREST);
  }
  ~FloatModeGuard() {
    std::fesetround(saved_);
  }
#endif
  FloatModeGuard(const FloatModeGuard&) = delete;
  FloatModeGuard& operator=(const FloatModeGuard&) = delete;

 private:
#if VANTOBEL_HAVE_MXCSR
  unsigned saved_;
#else
  int saved_;
#endif
};

}  // namespace synth
