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

#include <cstdint>
#include <cstring>
#include <utility>

#include "sound/dc_blocker.h"
#include "sound/synth_dsp.h"
#include "sound/wide_vectors.h"

#if SYNTH_HAVE_WIDE_VECTORS
#include <immintrin.h>
#endif

// Every function of the lane sources that takes or returns a vector is
// inlined into its caller, so the notes about the ABI of passing vectors
// without AVX never apply to them. (Only the lane sources include this.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {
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
SYNTH_SHARED_BODY auto pickLanes(V v, std::index_sequence<Ix...>) {
  return __builtin_shufflevector(v, v, Ix...);
}
// Each lane with its channel's other side: the shared detectors' (l + r),
// computed as r + l on the right lane, which is the same sum.
template <std::size_t... Ix>
constexpr std::index_sequence<(Ix ^ 1)...> otherSideLanes(std::index_sequence<Ix...>) {
  return {};
}
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F otherSide(typename Vec<C>::F v) {
  return pickLanes(v, otherSideLanes(std::make_index_sequence<2 * C>()));
}

// Each lane with its channel's left side.
template <std::size_t... Ix>
constexpr std::index_sequence<(Ix & ~std::size_t(1))...> leftSideLanes(std::index_sequence<Ix...>) {
  return {};
}
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F leftSides(typename Vec<C>::F v) {
  return pickLanes(v, leftSideLanes(std::make_index_sequence<2 * C>()));
}

template <int Half, class V>
SYNTH_SHARED_BODY auto half(V v) {
  constexpr std::size_t n = sizeof(V) / 8;
  return pickLanes(v, offsetLanes<Half * n>(std::make_index_sequence<n>()));
}
template <class V, std::size_t... Ix>
SYNTH_SHARED_BODY auto joinLanes(V low, V high, std::index_sequence<Ix...>) {
  return __builtin_shufflevector(low, high, Ix...);
}
template <class V>
SYNTH_SHARED_BODY auto join(V low, V high) {
  return joinLanes(low, high, std::make_index_sequence<sizeof(V) / 2>());
}

template <class V, class Op>
SYNTH_SHARED_BODY auto byQuarters(V a, V b, Op op) {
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
SYNTH_SHARED_BODY typename Vec<C>::I lessThan(typename Vec<C>::F a, typename Vec<C>::F b) {
  if constexpr (Whole && sizeof(a) == 32) return a < b;
  return byQuarters(a, b, [](auto x, auto y) SYNTH_LAMBDA_INLINE { return x < y; });
}
template <int C, bool Whole = false>
SYNTH_SHARED_BODY typename Vec<C>::I atLeast(typename Vec<C>::F a, typename Vec<C>::F b) {
  if constexpr (Whole && sizeof(a) == 32) return a >= b;
  return byQuarters(a, b, [](auto x, auto y) SYNTH_LAMBDA_INLINE { return x >= y; });
}

// Lane-wise `is ? a : b`, as bit masks: GCC breaks a vector ?: wider than
// the registers into single lanes.
template <class V, class M>
SYNTH_SHARED_BODY V choose(M is, V a, V b) {
  typedef decltype(is & is) Mask;
  return (V)(((Mask)a & is) | ((Mask)b & ~is));
}

// std::max(a, b): a unless a < b.
template <int C, bool Whole = false>
SYNTH_SHARED_BODY typename Vec<C>::F maxOf(typename Vec<C>::F a, typename Vec<C>::F b) {
  return choose(lessThan<C, Whole>(a, b), b, a);
}

template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F absOf(typename Vec<C>::F v) {
  typedef typename Vec<C>::U U;
  return (typename Vec<C>::F)((U)v & 0x7FFFFFFFu);
}

// Correctly rounded like std::sqrt.
template <int C>
SYNTH_SHARED_BODY typename Vec<C>::F sqrtOf(typename Vec<C>::F v) {
#if SYNTH_HAVE_WIDE_VECTORS
  return byQuarters(v, v, [](auto x, auto) SYNTH_LAMBDA_INLINE { return _mm_sqrt_ps(x); });
#else
  for (int l = 0; l < 2 * C; ++l) v[l] = std::sqrt(v[l]);
  return v;
#endif
}

// StereoDcBlocker lane-wise: the state of channel k's blocker in lanes 2k,
// 2k + 1.
template <int C>
struct DcLanes {
  typedef typename Vec<C>::F F;
  F x1, y1;

  DcLanes(StereoDcBlocker* const* dc, int used) {
    perSide<C>(x1, used, [dc](int k, int s) { return dc[k]->side[s].x1; });
    perSide<C>(y1, used, [dc](int k, int s) { return dc[k]->side[s].y1; });
  }
  // In place on one row.
  SYNTH_SHARED_BODY void step(F& x, const F& c) {
    const F y = ((x - x1 + c * y1) + kEpsilon) - kEpsilon;
    x1 = x;
    y1 = y;
    x = y;
  }
  void store(StereoDcBlocker* const* dc, int used) const {
    for (int k = 0; k < used; ++k) {
      for (int s = 0; s < 2; ++s)
        dc[k]->side[s].x1 = x1[2 * k + s], dc[k]->side[s].y1 = y1[2 * k + s];
    }
  }
};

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

template <int C>
struct DcRows {
  static SYNTH_SHARED_BODY void run(DcLanes<C>& dc, Rows<C>& rows, const int& n, const float& c) {
    DcLanes<C> local = dc;
    const typename Vec<C>::F coefficient = typename Vec<C>::F{} + c;
    for (int i = 0; i < n; ++i) local.step(rows.row[i], coefficient);
    dc = local;
  }
};

template <int C>
void dcRows(DcLanes<C>& dc, Rows<C>& rows, int n, float coefficient) {
  dispatch<DcRows<C>>(dc, rows, n, coefficient);
}

}  // namespace lanes
}  // namespace synth
