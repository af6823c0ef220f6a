// Lane vectors: W floats or 32-bit integers that one instruction carries,
// four in an SSE register (the plain build), eight in an AVX2 one (the wide
// build), and the few operations on them that the vector extensions do not
// spell directly.
//
// No function takes or returns a vector by value. Vectors travel by
// reference, as out-parameters or inside the rows, so none crosses between
// functions built for different targets: the two builds pass them
// differently, which is what compilers warn (or stop) about.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define SYNTH_HAVE_SSE_SQRT 1
#endif

#define SYNTH_SHARED_BODY inline __attribute__((always_inline))
// The same for a lambda, after its parameter list.
#define SYNTH_LAMBDA_BODY __attribute__((always_inline))

namespace synth {

// The vector types may alias the plain floats and words they are read from.
template <int W>
struct Vector {
  typedef float F __attribute__((vector_size(4 * W), __may_alias__));
  typedef uint32_t U __attribute__((vector_size(4 * W), __may_alias__));
  typedef int32_t I __attribute__((vector_size(4 * W), __may_alias__));
};
typedef Vector<4>::F V4;
typedef Vector<8>::F V8;

// The integer types of the width of a float, or of a float vector. The
// modules' step templates use them for T = float and for T = a vector alike.
template <typename T>
struct Bits {
  static constexpr int kWidth = int(sizeof(T) / sizeof(float));
  typedef typename Vector<kWidth>::U U;
  typedef typename Vector<kWidth>::I I;
};
template <>
struct Bits<float> {
  static constexpr int kWidth = 1;
  typedef uint32_t U;
  typedef int32_t I;
};

// The W values of part h of an array of values: W-lane part h of a state
// array or a row, read and written in place.
template <typename V, typename S>
SYNTH_SHARED_BODY V& at(S& x, int h) {
  return *reinterpret_cast<V*>(reinterpret_cast<char*>(&x) + h * sizeof(V));
}
template <typename V, typename S>
SYNTH_SHARED_BODY const V& at(const S& x, int h) {
  return *reinterpret_cast<const V*>(reinterpret_cast<const char*>(&x) + h * sizeof(V));
}

// The same bits as another type of the same size (float from its bits and
// back, for floats and vectors alike).
template <typename From, typename To>
SYNTH_SHARED_BODY void sameBits(const From& from, To& to) {
  static_assert(sizeof from == sizeof to, "the same size");
  std::memcpy(&to, &from, sizeof to);
}

// |x| by clearing the sign bit, which is what std::fabs does.
template <typename T>
SYNTH_SHARED_BODY void magnitude(const T& x, T& out) {
  typename Bits<T>::U bits;
  sameBits(x, bits);
  bits &= 0x7FFFFFFFu;
  sameBits(bits, out);
}

// std::max(a, b): a unless a < b.
template <typename T>
SYNTH_SHARED_BODY void larger(const T& a, const T& b, T& out) {
  out = a < b ? b : a;
}

// Correctly rounded like std::sqrt, lane by lane, four lanes to an SSE
// instruction.
SYNTH_SHARED_BODY void squareRoot(const float& x, float& out) {
  out = std::sqrt(x);
}
template <typename V>
SYNTH_SHARED_BODY void squareRoot(const V& x, V& out) {
#if SYNTH_HAVE_SSE_SQRT
  for (int q = 0; q < int(sizeof(V) / 16); ++q) {
    __m128 v;
    std::memcpy(&v, reinterpret_cast<const char*>(&x) + 16 * q, 16);
    v = _mm_sqrt_ps(v);
    std::memcpy(reinterpret_cast<char*>(&out) + 16 * q, &v, 16);
  }
#else
  for (int l = 0; l < int(sizeof(V) / sizeof(float)); ++l) out[l] = std::sqrt(x[l]);
#endif
}

// Four or eight lanes by as many samples: r[k] holds W values of lane k
// before and W lanes of sample k after (its own inverse). For any vector of
// four or eight elements.
template <typename V>
SYNTH_SHARED_BODY void transposeSquare(V* r) {
  constexpr int w = int(sizeof(V) / sizeof(r[0][0]));
  static_assert(w == 2 || w == 4 || w == 8, "a square of registers");
  if constexpr (w == 2) {
    const V t = __builtin_shufflevector(r[0], r[1], 0, 2);
    r[1] = __builtin_shufflevector(r[0], r[1], 1, 3);
    r[0] = t;
  } else if constexpr (w == 4 && sizeof(V) == 32) {
    // Four doubles to a register: the unpacks work within each half.
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  } else if constexpr (w == 4) {
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  } else {
    V t[8], u[8];
#pragma GCC unroll 4
    for (int k = 0; k < 8; k += 2) {
      t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
      t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
#pragma GCC unroll 2
    for (int k = 0; k < 8; k += 4) {
#pragma GCC unroll 2
      for (int j = 0; j < 2; ++j) {
        u[k + 2 * j] = __builtin_shufflevector(t[k + j], t[k + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 2 * j + 1] =
            __builtin_shufflevector(t[k + j], t[k + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
      }
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      r[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
      r[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
  }
}

// Two vectors of left and right sides into interleaved pairs: out[0] holds
// the pairs of the first half, out[1] of the second.
template <typename V>
SYNTH_SHARED_BODY void interleave(const V& left, const V& right, V* out) {
  constexpr int w = int(sizeof(V) / sizeof(float));
  if constexpr (w == 4) {
    out[0] = __builtin_shufflevector(left, right, 0, 4, 1, 5);
    out[1] = __builtin_shufflevector(left, right, 2, 6, 3, 7);
  } else {
    // The unpacks pair the sides of 0, 1, 4, 5 and of 2, 3, 6, 7; the half
    // swaps put the pairs in order.
    const V low = __builtin_shufflevector(left, right, 0, 8, 1, 9, 4, 12, 5, 13);
    const V high = __builtin_shufflevector(left, right, 2, 10, 3, 11, 6, 14, 7, 15);
    out[0] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
    out[1] = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

namespace detail {
template <typename V, std::size_t... L>
SYNTH_SHARED_BODY void swapPairs(const V& v, V& out, std::index_sequence<L...>) {
  out = __builtin_shufflevector(v, v, (L ^ 1)...);
}
template <typename V, std::size_t... L>
SYNTH_SHARED_BODY void leftOfPairs(const V& v, V& out, std::index_sequence<L...>) {
  out = __builtin_shufflevector(v, v, (L & ~std::size_t(1))...);
}
}  // namespace detail

// Lanes 2k and 2k + 1 as the two sides of one channel: each lane with the
// other side of its channel, and each with its channel's left side.
template <typename V>
SYNTH_SHARED_BODY void otherSides(const V& v, V& out) {
  detail::swapPairs(v, out, std::make_index_sequence<sizeof(V) / sizeof(v[0])>());
}
template <typename V>
SYNTH_SHARED_BODY void leftSides(const V& v, V& out) {
  detail::leftOfPairs(v, out, std::make_index_sequence<sizeof(V) / sizeof(v[0])>());
}

}  // namespace synth
