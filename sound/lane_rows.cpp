// Transposes between voice buffers and sample rows, four lanes by four
// samples at a time.
#include "sound/lane_rows.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {

// Converts between one buffer per lane and rows holding one sample of every lane, and sums groups
// of four lanes into interleaved stereo. The three public functions ask wideVectorsEnabled() on
// each call and enter a plain or a wide wrapper around one shared body. Each body takes the
// largest blocks first, and its later loops continue from the sample index the earlier ones
// reached. Gather and scatter share the same transposes, since transposing a square block twice
// restores it. The functions keep no state between calls.
const float kSilentRow[2 * kMaxFrameSize] = {};

namespace {

// Interleaves pairs, then joins halves: t0 = a0 b0 a1 b1 and t2 = c0 d0 c1 d1 give a = a0 b0 c0 d0
// and b = a1 b1 c1 d1. Works in place, so the temporaries must all be taken before a is
// overwritten.
inline void transpose4(V4& a, V4& b, V4& c, V4& d) {
  const V4 t0 = __builtin_shuffle(a, b, M4{0, 4, 1, 5});
  const V4 t1 = __builtin_shuffle(a, b, M4{2, 6, 3, 7});
  const V4 t2 = __builtin_shuffle(c, d, M4{0, 4, 1, 5});
  const V4 t3 = __builtin_shuffle(c, d, M4{2, 6, 3, 7});
  a = __builtin_shuffle(t0, t2, M4{0, 1, 4, 5});
  b = __builtin_shuffle(t0, t2, M4{2, 3, 6, 7});
  c = __builtin_shuffle(t1, t3, M4{0, 1, 4, 5});
  d = __builtin_shuffle(t1, t3, M4{2, 3, 6, 7});
}

// Eight lanes by eight samples in AVX2 registers: r[k] holds eight samples
// of one lane before and eight lanes of one sample after.
typedef int32_t M8 __attribute__((vector_size(32)));

// The first two passes stay within 128-bit halves, so each is a 4x4 transpose done twice side by
// side; only the last pass crosses halves.
SYNTH_SHARED_BODY void transpose8(V8* r) {
  V8 t[8], u[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shuffle(r[k], r[k + 1], M8{0, 8, 1, 9, 4, 12, 5, 13});
    t[k + 1] = __builtin_shuffle(r[k], r[k + 1], M8{2, 10, 3, 11, 6, 14, 7, 15});
  }
#pragma GCC unroll 2
  // Afterwards u[0] holds sample 0 of lanes 0-3 in its lower half and sample 4 of the same lanes
  // in its upper half; u[4] holds the same samples of lanes 4-7.
  for (int k = 0; k < 8; k += 4) {
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
      u[k + 2 * j] = __builtin_shuffle(t[k + j], t[k + j + 2], M8{0, 1, 8, 9, 4, 5, 12, 13});
      u[k + 2 * j + 1] = __builtin_shuffle(t[k + j], t[k + j + 2], M8{2, 3, 10, 11, 6, 7, 14, 15});
    }
  }
#pragma GCC unroll 4
  // Lower halves make rows 0-3 and upper halves rows 4-7: u[0] and u[4] yield r[0], sample 0 of
  // all eight lanes, and r[4], sample 4.
  for (int k = 0; k < 4; ++k) {
    r[k] = __builtin_shuffle(u[k], u[k + 4], M8{0, 1, 2, 3, 8, 9, 10, 11});
    r[k + 4] = __builtin_shuffle(u[k], u[k + 4], M8{4, 5, 6, 7, 12, 13, 14, 15});
  }
}

// Moves lanes [l, l + 4) of samples [i, i + 4) between buffers and rows.
inline void gatherBlock4(LaneRows& rows, const float* const* in, int l, int i) {
  // Copying through memcpy puts no alignment demand on the lane buffers.
  V4 a, b, c, d;
  std::memcpy(&a, in[l] + i, 16);
  std::memcpy(&b, in[l + 1] + i, 16);
  std::memcpy(&c, in[l + 2] + i, 16);
  std::memcpy(&d, in[l + 3] + i, 16);
  transpose4(a, b, c, d);
  std::memcpy(rows.row[i].v + l, &a, 16);
  std::memcpy(rows.row[i + 1].v + l, &b, 16);
  std::memcpy(rows.row[i + 2].v + l, &c, 16);
  std::memcpy(rows.row[i + 3].v + l, &d, 16);
}
inline void scatterBlock4(const LaneRows& rows, float* const* out, int l, int i) {
  V4 a, b, c, d;
  std::memcpy(&a, rows.row[i].v + l, 16);
  std::memcpy(&b, rows.row[i + 1].v + l, 16);
  std::memcpy(&c, rows.row[i + 2].v + l, 16);
  std::memcpy(&d, rows.row[i + 3].v + l, 16);
  transpose4(a, b, c, d);
  std::memcpy(out[l] + i, &a, 16);
  std::memcpy(out[l + 1] + i, &b, 16);
  std::memcpy(out[l + 2] + i, &c, 16);
  std::memcpy(out[l + 3] + i, &d, 16);
}

// With Wide, blocks of eight by eight where lanes and samples allow.
template <bool Wide>
SYNTH_SHARED_BODY void gatherRowsBody(LaneRows& rows, const float* const* in, int lanes, int n) {
  // With 12 lanes and 13 samples, the wide build moves samples 0-7 as one 8x8 block plus two 4x4
  // blocks for lanes 8-11, then samples 8-11 in 4x4 blocks, then sample 12 singly. The block loops
  // take four lane pointers at a time, so lanes must be a multiple of four.
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      int l = 0;
      for (; l + 8 <= lanes; l += 8) {
        V8 r[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) std::memcpy(&r[k], in[l + k] + i, 32);
        transpose8(r);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) std::memcpy(rows.row[i + k].v + l, &r[k], 32);
      }
      // The eight-sample step needs two 4x4 blocks per leftover group of lanes, one for each half
      // of the samples.
      for (; l < lanes; l += 4) gatherBlock4(rows, in, l, i), gatherBlock4(rows, in, l, i + 4);
    }
  }
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < lanes; l += 4) gatherBlock4(rows, in, l, i);
  }
  for (; i < n; ++i) {
    for (int l = 0; l < lanes; ++l) rows.row[i].v[l] = in[l][i];
  }
}

// Mirrors gatherRowsBody, with the same block order and the same need for whole groups of four
// lanes.
template <bool Wide>
SYNTH_SHARED_BODY void scatterRowsBody(const LaneRows& rows, float* const* out, int lanes, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      int l = 0;
      for (; l + 8 <= lanes; l += 8) {
        V8 r[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) std::memcpy(&r[k], rows.row[i + k].v + l, 32);
        transpose8(r);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) std::memcpy(out[l + k] + i, &r[k], 32);
      }
      for (; l < lanes; l += 4) scatterBlock4(rows, out, l, i), scatterBlock4(rows, out, l, i + 4);
    }
  }
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < lanes; l += 4) scatterBlock4(rows, out, l, i);
  }
  for (; i < n; ++i) {
    for (int l = 0; l < lanes; ++l) out[l][i] = rows.row[i].v[l];
  }
}

// One slot's sums for samples i … i + 7 from the transposed lanes r (eight
// samples per lane; the slot's lanes start at r[first]).
SYNTH_SHARED_BODY V8 sumSlot(const V8* r, int first, int count) {
  // Starts from zero and adds in lane order, as the scalar loop does, so rounding agrees between
  // the two; a count of zero gives silence.
  V8 sum = {};
  for (int k = 0; k < count; ++k) sum += r[first + k];
  return sum;
}

template <bool Wide>
SYNTH_SHARED_BODY void sumSlotsBody(const LaneRows& left, const LaneRows& right, const int* count,
                                    float* const* out, int slots, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      for (int s = 0; s < slots; s += 2) {
        // Slots go in pairs because one eight-lane load covers both. A pair without buffers skips
        // its loads and transposes.
        if (!out[s] && !out[s + 1]) continue;
        V8 l[8], r[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
          std::memcpy(&l[k], left.row[i + k].v + 4 * s, 32);
          std::memcpy(&r[k], right.row[i + k].v + 4 * s, 32);
        }
        transpose8(l);
        transpose8(r);
        for (int half = 0; half < 2; ++half) {
          float* o = out[s + half];
          if (!o) continue;
          // An even slot with count 6 adds l[0] to l[5], running into the odd slot's lanes; that
          // odd slot must then have a null buffer.
          const V8 sl = sumSlot(l, 4 * half, count[s + half]);
          const V8 sr = sumSlot(r, 4 * half, count[s + half]);
          // Unpacking works per 128-bit half: low is l0 r0 l1 r1 | l4 r4 l5 r5 and high is l2 r2
          // l3 r3 | l6 r6 l7 r7. The next two shuffles restore time order, frames 0-3 in a and 4-7
          // in b.
          const V8 low = __builtin_shuffle(sl, sr, M8{0, 8, 1, 9, 4, 12, 5, 13});
          const V8 high = __builtin_shuffle(sl, sr, M8{2, 10, 3, 11, 6, 14, 7, 15});
          const V8 a = __builtin_shuffle(low, high, M8{0, 1, 2, 3, 8, 9, 10, 11});
          const V8 b = __builtin_shuffle(low, high, M8{4, 5, 6, 7, 12, 13, 14, 15});
          std::memcpy(o + 2 * i, &a, 32);
          std::memcpy(o + 2 * i + 8, &b, 32);
        }
      }
    }
  }
  // Handles every sample in the plain build and the last n % 8 in the wide one. Output is
  // overwritten, not accumulated.
  for (; i < n; ++i) {
    for (int s = 0; s < slots; ++s) {
      if (!out[s]) continue;
      float l = 0.0f, r = 0.0f;
      for (int k = 0; k < count[s]; ++k) {
        l += left.row[i].v[4 * s + k];
        r += right.row[i].v[4 * s + k];
      }
      out[s][2 * i] = l;
      out[s][2 * i + 1] = r;
    }
  }
}

void sumSlotsPlain(const LaneRows& left, const LaneRows& right, const int* count, float* const* out,
                   int slots, int n) {
  sumSlotsBody<false>(left, right, count, out, slots, n);
}
SYNTH_WIDE_TARGET void sumSlotsWide(const LaneRows& left, const LaneRows& right, const int* count,
                                    float* const* out, int slots, int n) {
  sumSlotsBody<true>(left, right, count, out, slots, n);
}

void gatherRowsPlain(LaneRows& rows, const float* const* in, int lanes, int n) {
  gatherRowsBody<false>(rows, in, lanes, n);
}
SYNTH_WIDE_TARGET void gatherRowsWide(LaneRows& rows, const float* const* in, int lanes, int n) {
  gatherRowsBody<true>(rows, in, lanes, n);
}
void scatterRowsPlain(const LaneRows& rows, float* const* out, int lanes, int n) {
  scatterRowsBody<false>(rows, out, lanes, n);
}
SYNTH_WIDE_TARGET void scatterRowsWide(const LaneRows& rows, float* const* out, int lanes, int n) {
  scatterRowsBody<true>(rows, out, lanes, n);
}

}  // namespace

void gatherRows(LaneRows& rows, const float* const* in, int lanes, int n) {
  if (wideVectorsEnabled()) {
    gatherRowsWide(rows, in, lanes, n);
  } else {
    gatherRowsPlain(rows, in, lanes, n);
  }
}

void sumSlotsInterleaved(const LaneRows& left, const LaneRows& right, const int* count,
                         float* const* out, int slots, int n) {
  // The wide body reads out[s + 1] for every even s, so with three slots it would look at out[3];
  // odd slot counts therefore take the plain path.
  if (wideVectorsEnabled() && slots % 2 == 0) {
    sumSlotsWide(left, right, count, out, slots, n);
  } else {
    sumSlotsPlain(left, right, count, out, slots, n);
  }
}

void scatterRows(const LaneRows& rows, float* const* out, int lanes, int n) {
  if (wideVectorsEnabled()) {
    scatterRowsWide(rows, out, lanes, n);
  } else {
    scatterRowsPlain(rows, out, lanes, n);
  }
}

}  // namespace synth
