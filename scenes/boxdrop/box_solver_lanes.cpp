// The lane forms of the box solver: one shared body, built for four lanes in
// the baseline instruction set and for eight lanes in an AVX2 instance that
// runs only where the processor has it.
//
// The body works on GCC/clang vector types, so the same source becomes SSE2
// or AVX2 code depending on the function it is inlined into. The corners of a
// group of boxes are turned from one Vec4 per corner into one vector per
// component (x, y, z, w of corner k for every lane) on the way in and back
// on the way out.
#include "scenes/boxdrop/box_solver_lanes.h"

#include <cstring>

#include "scenes/boxdrop/box_layout.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BOX_LANES8_TARGET __attribute__((target("avx2")))
constexpr bool kHaveLanes8Target = true;
#else
#define BOX_LANES8_TARGET
constexpr bool kHaveLanes8Target = false;
#endif
#define BOX_LANES_BODY inline __attribute__((always_inline))

template <int N>
struct LaneVector {
  typedef float Type __attribute__((vector_size(4 * N)));
};

template <int N>
struct GroupCorners {
  using V = typename LaneVector<N>::Type;
  V x[kBoxCorners], y[kBoxCorners], z[kBoxCorners], w[kBoxCorners];
};

// Lane by lane, which the vectoriser turns into one packed square root.
template <class V, int N>
BOX_LANES_BODY void squareRoot(const V& q, V& out) {
  for (int l = 0; l < N; ++l) out[l] = __builtin_sqrtf(q[l]);
}

template <class V>
BOX_LANES_BODY void loadLanes(const float* from, V& to) {
  std::memcpy(&to, from, sizeof(V));
}

// Corners of boxes first ... first + 3 into lanes lane ... lane + 3, or back.
template <int N>
BOX_LANES_BODY void gatherQuad(const Vec4* box0, GroupCorners<N>& g, int lane) {
  for (int k = 0; k < kBoxCorners; ++k) {
#if defined(__SSE2__)
    __m128 r0 = _mm_loadu_ps(&box0[k].x);
    __m128 r1 = _mm_loadu_ps(&box0[kBoxCorners + k].x);
    __m128 r2 = _mm_loadu_ps(&box0[2 * kBoxCorners + k].x);
    __m128 r3 = _mm_loadu_ps(&box0[3 * kBoxCorners + k].x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    std::memcpy(reinterpret_cast<float*>(&g.x[k]) + lane, &r0, sizeof r0);
    std::memcpy(reinterpret_cast<float*>(&g.y[k]) + lane, &r1, sizeof r1);
    std::memcpy(reinterpret_cast<float*>(&g.z[k]) + lane, &r2, sizeof r2);
    std::memcpy(reinterpret_cast<float*>(&g.w[k]) + lane, &r3, sizeof r3);
#else
    for (int l = 0; l < 4; ++l) {
      const Vec4& p = box0[l * kBoxCorners + k];
      g.x[k][lane + l] = p.x;
      g.y[k][lane + l] = p.y;
      g.z[k][lane + l] = p.z;
      g.w[k][lane + l] = p.w;
    }
#endif
  }
}

template <int N>
BOX_LANES_BODY void scatterQuad(const GroupCorners<N>& g, int lane, Vec4* box0) {
  for (int k = 0; k < kBoxCorners; ++k) {
#if defined(__SSE2__)
    __m128 r0, r1, r2, r3;
    std::memcpy(&r0, reinterpret_cast<const float*>(&g.x[k]) + lane, sizeof r0);
    std::memcpy(&r1, reinterpret_cast<const float*>(&g.y[k]) + lane, sizeof r1);
    std::memcpy(&r2, reinterpret_cast<const float*>(&g.z[k]) + lane, sizeof r2);
    std::memcpy(&r3, reinterpret_cast<const float*>(&g.w[k]) + lane, sizeof r3);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(&box0[k].x, r0);
    _mm_storeu_ps(&box0[kBoxCorners + k].x, r1);
    _mm_storeu_ps(&box0[2 * kBoxCorners + k].x, r2);
    _mm_storeu_ps(&box0[3 * kBoxCorners + k].x, r3);
#else
    for (int l = 0; l < 4; ++l) {
      Vec4& p = box0[l * kBoxCorners + k];
      p = Vec4(g.x[k][lane + l], g.y[k][lane + l], g.z[k][lane + l], g.w[k][lane + l]);
    }
#endif
  }
}

// solveConstraint, one box per lane, without the w terms (see the header).
template <int N>
BOX_LANES_BODY void solveLanes(GroupCorners<N>& g, int i, int j,
                               const typename LaneVector<N>::Type& rest) {
  using V = typename LaneVector<N>::Type;
  const V dx = g.x[j] - g.x[i], dy = g.y[j] - g.y[i], dz = g.z[j] - g.z[i];
  const V q = (dx * dx + dy * dy) + dz * dz;
  V length;
  squareRoot<V, N>(q, length);
  const V f = (length - rest) / q;
  const V k = 0.5f * f;
  const V cx = dx * k, cy = dy * k, cz = dz * k;
  g.x[i] += cx;
  g.y[i] += cy;
  g.z[i] += cz;
  g.x[j] -= cx;
  g.y[j] -= cy;
  g.z[j] -= cz;
}

// Both passes are unrolled: the corner numbers become constants, so the
// corners can stay in registers from one constraint to the next.
template <int N>
BOX_LANES_BODY void solveBoxesBody(Vec4* particles, const float* restLengths, int restStride,
                                   int firstBox) {
  static_assert(N % 4 == 0, "lanes come in quads of boxes");
  using V = typename LaneVector<N>::Type;
  Vec4* box0 = particles + kBoxCorners * firstBox;
  GroupCorners<N> g;
  for (int lane = 0; lane < N; lane += 4) gatherQuad<N>(box0 + kBoxCorners * lane, g, lane);
#pragma GCC unroll 2
  for (int pass = 0; pass < 2; ++pass) {
#pragma GCC unroll 28
    for (int c = 0; c < kBoxConstraints; ++c) {
      V rest;
      loadLanes(restLengths + c * restStride + firstBox, rest);
      solveLanes<N>(g, kConstraintCorners[c][0], kConstraintCorners[c][1], rest);
    }
  }
  for (int lane = 0; lane < N; lane += 4) scatterQuad<N>(g, lane, box0 + kBoxCorners * lane);
}

bool processorHasAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

void solveBoxesLanes4(Vec4* particles, const float* restLengths, int restStride, int firstBox) {
  solveBoxesBody<4>(particles, restLengths, restStride, firstBox);
}

BOX_LANES8_TARGET void solveBoxesLanes8(Vec4* particles, const float* restLengths, int restStride,
                                        int firstBox) {
  solveBoxesBody<8>(particles, restLengths, restStride, firstBox);
}

bool boxLanes8Available() {
  static const bool available = kHaveLanes8Target && processorHasAvx2();
  return available;
}
