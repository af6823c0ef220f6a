// Building blocks for running up to four channels' stereo effect stages in
// vector lanes: lane 2k carries channel k's left side and lane 2k + 1 its
// right side, so that a row of lanes holds one sample frame of every channel
// and the sides of a channel sit next to each other as they do in the
// interleaved buffers and in the stereo state arrays.
//
// Every lane does exactly the single-precision operations of the scalar
// stage, in the same order; the scalar code's branches become lane-wise
// selects.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "sound/lanes/dispatch.h"
#include "sound/lanes/frame.h"

#if SYNTH_HAVE_WIDE_VECTORS
#include <immintrin.h>
#endif

// Every function of the lane sources that takes or returns a vector is
// inlined into its caller, so the notes about the ABI of passing vectors
// without AVX never apply to them. (Only the lane sources include this.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {

// Channels per group: eight lanes, one AVX2 register per value (on wider
// vectors GCC does the comparisons lane by lane).
constexpr int kMaxGroupChannels = 4;

namespace lanes {

#define SYNTH_LAMBDA_INLINE __attribute__((always_inline))

template <std::size_t Offset, std::size_t... Ix>
constexpr std::index_sequence<(Offset + Ix)...> offsetLanes(std::index_sequence<Ix...>) {
  return {};
}

// C channels per group; 2C lanes of float and of 32-bit integers.
template <int C>
struct Vec {
  typedef float F __attribute__((vector_size(8 * C)));
  typedef uint32_t U __attribute__((vector_size(8 * C)));
  typedef int32_t I __attribute__((vector_size(8 * C)));
};

// One row per sample frame; lane l of row i is sample i of side l % 2 of
// channel l / 2.
template <int C>
struct alignas(64) Rows {
  typename Vec<C>::F row[kMaxFrameSize];

  float* frame(int i, int channel) { return reinterpret_cast<float*>(&row[i]) + 2 * channel; }
};

// The interleaved buffers of `used` channels into rows (four channels to a
// group); lanes of missing channels are zero.
void gatherRows(Rows<4>& rows, float* const* buffers, int used, int n);
void scatterRows(const Rows<4>& rows, float* const* buffers, int used, int n);

// Lane 2k + s of v is field(k, s); missing channels give zero.
template <int C, class V, class Field>
void perSide(V& v, int used, Field field) {
  v = V{};
  for (int k = 0; k < used && k < C; ++k) {
    v[2 * k] = field(k, 0);
    v[2 * k + 1] = field(k, 1);
  }
}

// Each lane with its channel's other side: the shared detectors' (l + r),
// computed as r + l on the right lane, which is the same sum.
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F otherSide(const typename Vec<C>::F& v) {
  typename Vec<C>::I pairs;
  for (int l = 0; l < 2 * C; ++l) pairs[l] = l ^ 1;
  return __builtin_shuffle(v, pairs);
}

// Each lane with its channel's left side.
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F leftSides(const typename Vec<C>::F& v) {
  typename Vec<C>::I pairs;
  for (int l = 0; l < 2 * C; ++l) pairs[l] = l & ~1;
  return __builtin_shuffle(v, pairs);
}

// All ones in the right-side lanes.
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::I rightLanes() {
  typename Vec<C>::I m;
  for (int l = 0; l < 2 * C; ++l) m[l] = (l & 1) ? -1 : 0;
  return m;
}

// Comparisons and roots four lanes at a time, on halves split off and
// joined back in registers: GCC does a vector operation wider than the
// registers lane by lane.
template <class V, std::size_t... Ix>
SYNTH_SHARED_BODY auto pickLanes(const V& v, std::index_sequence<Ix...>) {
  return __builtin_shufflevector(v, v, Ix...);
}
template <int Half, class V>
SYNTH_SHARED_BODY auto half(const V& v) {
  constexpr std::size_t n = sizeof(V) / 8;
  return pickLanes(v, offsetLanes<Half * n>(std::make_index_sequence<n>()));
}
template <class V, std::size_t... Ix>
SYNTH_SHARED_BODY auto joinLanes(const V& low, const V& high, std::index_sequence<Ix...>) {
  return __builtin_shufflevector(low, high, Ix...);
}
template <class V>
SYNTH_SHARED_BODY auto join(const V& low, const V& high) {
  return joinLanes(low, high, std::make_index_sequence<sizeof(V) / 2>());
}

template <class V, class Op>
SYNTH_SHARED_BODY auto byQuarters(const V& a, const V& b, Op op) {
  if constexpr (sizeof(V) <= 16) {
    return op(a, b);
  } else {
    return join(byQuarters(half<0>(a), half<0>(b), op), byQuarters(half<1>(a), half<1>(b), op));
  }
}

// Whole means the AVX2 instance, where a 32-byte vector is one register
// and GCC compares it at once: splitting it would lengthen the recursions
// that go through a comparison.
template <int C, bool Whole = false>
SYNTH_SHARED_BODY typename Vec<C>::I lessThan(const typename Vec<C>::F& a,
                                              const typename Vec<C>::F& b) {
  if constexpr (Whole && sizeof(a) == 32) return a < b;
  return byQuarters(a, b, [](auto x, auto y) SYNTH_LAMBDA_INLINE { return x < y; });
}
template <int C, bool Whole = false>
SYNTH_SHARED_BODY typename Vec<C>::I atLeast(const typename Vec<C>::F& a,
                                             const typename Vec<C>::F& b) {
  if constexpr (Whole && sizeof(a) == 32) return a >= b;
  return byQuarters(a, b, [](auto x, auto y) SYNTH_LAMBDA_INLINE { return x >= y; });
}

// Lane-wise `is ? a : b`, as bit masks: GCC breaks a vector ?: wider than
// the registers into single lanes.
template <class V, class M>
SYNTH_SHARED_BODY V choose(const M& is, const V& a, const V& b) {
  typedef decltype(is & is) Mask;
  return (V)(((Mask)a & is) | ((Mask)b & ~is));
}

// std::max(a, b): a unless a < b.
template <int C, bool Whole = false>
SYNTH_SHARED_BODY typename Vec<C>::F maxOf(const typename Vec<C>::F& a,
                                           const typename Vec<C>::F& b) {
  return choose(lessThan<C, Whole>(a, b), b, a);
}

template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F absOf(const typename Vec<C>::F& v) {
  typedef typename Vec<C>::U U;
  return (typename Vec<C>::F)((U)v & 0x7FFFFFFFu);
}

// Correctly rounded like std::sqrt.
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F sqrtOf(const typename Vec<C>::F& v) {
#if SYNTH_HAVE_WIDE_VECTORS
  return byQuarters(v, v, [](auto x, auto) SYNTH_LAMBDA_INLINE { return _mm_sqrt_ps(x); });
#else
  typename Vec<C>::F r;
  for (int l = 0; l < 2 * C; ++l) r[l] = std::sqrt(v[l]);
  return r;
#endif
}

// Runs Kernel::run(args...) through its plain or its AVX2 instance; the
// kernel's run is a SYNTH_SHARED_BODY function.
template <class Kernel, class... Args>
void runPlain(Args&... args) {
  Kernel::run(args...);
}
template <class Kernel, class... Args>
SYNTH_WIDE_TARGET void runWide(Args&... args) {
  Kernel::run(args...);
}
template <class Kernel, class... Args>
void dispatch(Args&... args) {
  if (wideVectorsEnabled()) {
    runWide<Kernel>(args...);
  } else {
    runPlain<Kernel>(args...);
  }
}

}  // namespace lanes
}  // namespace synth
