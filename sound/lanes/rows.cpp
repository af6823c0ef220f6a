// The mover between per-lane buffers and sample rows, and the sums of
// channel slots and of voices out of lanes into interleaved buffers.
#include "sound/lanes/rows.h"

#include <cstring>

namespace synth {

const float kSilentRow[2 * kMaxFrameSize] = {};

namespace {

// A frame of an interleaved buffer moves as one 64-bit unit, so that the
// transposes keep its two sides together.
typedef double D2 __attribute__((vector_size(16), __may_alias__));
typedef double D4 __attribute__((vector_size(32), __may_alias__));

// Moves a block of W units (a unit is Sides lanes) by W samples, with units
// from `u` and samples from `i`: W vector loads from one side, a transpose
// and W stores to the other.
template <bool ToRows, int Sides, typename UV, int N>
SYNTH_SHARED_BODY void moveBlock(Rows<N>& rows, float* const* buffers, int u, int i) {
  constexpr int w = int(sizeof(UV) / (Sides * sizeof(float)));
  UV r[w];
#pragma GCC unroll 8
  for (int k = 0; k < w; ++k) {
    std::memcpy(&r[k], ToRows ? buffers[u + k] + Sides * i : rows.row[i + k].v + Sides * u,
                sizeof(UV));
  }
  transposeSquare(r);
#pragma GCC unroll 8
  for (int k = 0; k < w; ++k) {
    std::memcpy(ToRows ? rows.row[i + k].v + Sides * u : buffers[u + k] + Sides * i, &r[k],
                sizeof(UV));
  }
}

// The vectors of units of a mover: an SSE and an AVX2 register of them.
template <int Sides>
struct Units;
template <>
struct Units<1> {
  typedef V4 Small;
  typedef V8 Big;
};
template <>
struct Units<2> {
  typedef D2 Small;
  typedef D4 Big;
};

// Blocks of the build's register width where lanes and samples allow, then
// of half that width, then lane by lane.
template <bool ToRows, int Sides, int N>
struct MoveRows {
  typedef typename Units<Sides>::Small Small;
  typedef typename Units<Sides>::Big Big;

  template <class Build>
  static SYNTH_SHARED_BODY void run(Rows<N>& rows, float* const* from, const int& lanes,
                                    const int& n) {
    constexpr int small = int(sizeof(Small) / (Sides * sizeof(float)));
    constexpr int big = 2 * small;
    const int units = lanes / Sides;
    // In a local array the pointers stay put: the row stores could reach
    // the caller's as far as the compiler knows.
    float* buffers[N / Sides];
    for (int u = 0; u < units; ++u) buffers[u] = from[u];
    int i = 0;
    if constexpr (Build::kWide) {
      for (; i + big <= n; i += big) {
        int u = 0;
        for (; u + big <= units; u += big) moveBlock<ToRows, Sides, Big>(rows, buffers, u, i);
        for (; u < units; u += small) {
          moveBlock<ToRows, Sides, Small>(rows, buffers, u, i);
          moveBlock<ToRows, Sides, Small>(rows, buffers, u, i + small);
        }
      }
    }
    for (; i + small <= n; i += small) {
      for (int u = 0; u < units; u += small) moveBlock<ToRows, Sides, Small>(rows, buffers, u, i);
    }
    for (; i < n; ++i) {
      for (int l = 0; l < lanes; ++l) {
        float& lane = rows.row[i].v[l];
        float& sample = buffers[l / Sides][Sides * i + l % Sides];
        if (ToRows) {
          lane = sample;
        } else {
          sample = lane;
        }
      }
    }
  }
};

// One slot's sums for eight samples from the transposed lanes r (eight
// samples per lane; the slot's lanes start at r[first]).
SYNTH_SHARED_BODY void sumSlot(const V8* r, int first, int count, V8& sum) {
  sum = V8{};
  for (int k = 0; k < count; ++k) sum += r[first + k];
}

struct SumSlots {
  template <class Build>
  static SYNTH_SHARED_BODY void run(const LaneRows& left, const LaneRows& right, const int* count,
                                    float* const* out, const int& slots, const int& n) {
    int i = 0;
    if constexpr (Build::kWide) {
      for (; i + 8 <= n && slots % 2 == 0; i += 8) {
        for (int s = 0; s < slots; s += 2) {
          if (!out[s] && !out[s + 1]) continue;
          V8 l[8], r[8];
#pragma GCC unroll 8
          for (int k = 0; k < 8; ++k) {
            std::memcpy(&l[k], left.row[i + k].v + 4 * s, 32);
            std::memcpy(&r[k], right.row[i + k].v + 4 * s, 32);
          }
          transposeSquare(l);
          transposeSquare(r);
          for (int half = 0; half < 2; ++half) {
            float* o = out[s + half];
            if (!o) continue;
            V8 sl, sr, pairs[2];
            sumSlot(l, 4 * half, count[s + half], sl);
            sumSlot(r, 4 * half, count[s + half], sr);
            interleave(sl, sr, pairs);
            std::memcpy(o + 2 * i, &pairs[0], 32);
            std::memcpy(o + 2 * i + 8, &pairs[1], 32);
          }
        }
      }
    }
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
};

// Each sample adds its voices in list order; the vectors only carry several
// samples at once. The wide build keeps its sums in the order the unpack
// instructions leave the samples in (l0 r0 l1 r1 | l4 r4 l5 r5 and
// l2 r2 l3 r3 | l6 r6 l7 r7) and restores the buffer's order once per step.
struct SumVoices {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* channel, const float* const* left,
                                    const float* const* right, const int& count, const int& n) {
    int i = 0;
    if constexpr (Build::kWide) {
      for (; i + 8 <= n; i += 8) {
        V8 a, b;
        std::memcpy(&a, channel + 2 * i, 32);
        std::memcpy(&b, channel + 2 * i + 8, 32);
        V8 low = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
        V8 high = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
        for (int k = 0; k < count; ++k) {
          V8 l, r;
          std::memcpy(&l, left[k] + i, 32);
          std::memcpy(&r, right[k] + i, 32);
          low += __builtin_shufflevector(l, r, 0, 8, 1, 9, 4, 12, 5, 13);
          high += __builtin_shufflevector(l, r, 2, 10, 3, 11, 6, 14, 7, 15);
        }
        a = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
        b = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
        std::memcpy(channel + 2 * i, &a, 32);
        std::memcpy(channel + 2 * i + 8, &b, 32);
      }
    }
    for (; i + 4 <= n; i += 4) {
      V4 sums[2];
      std::memcpy(sums, channel + 2 * i, 32);
      for (int k = 0; k < count; ++k) {
        V4 l, r, pairs[2];
        std::memcpy(&l, left[k] + i, 16);
        std::memcpy(&r, right[k] + i, 16);
        interleave(l, r, pairs);
        sums[0] += pairs[0];
        sums[1] += pairs[1];
      }
      std::memcpy(channel + 2 * i, sums, 32);
    }
    for (; i < n; ++i) {
      for (int k = 0; k < count; ++k) {
        channel[2 * i] += left[k][i];
        channel[2 * i + 1] += right[k][i];
      }
    }
  }
};

}  // namespace

// The mover only reads the side it copies from; the casts let one body
// serve both directions.
template <int Sides, int N>
void toRows(Rows<N>& rows, const float* const* buffers, int lanes, int n) {
  dispatch<MoveRows<true, Sides, N>>(rows, const_cast<float* const*>(buffers), lanes, n);
}
template <int Sides, int N>
void fromRows(const Rows<N>& rows, float* const* buffers, int lanes, int n) {
  dispatch<MoveRows<false, Sides, N>>(const_cast<Rows<N>&>(rows), buffers, lanes, n);
}

template void toRows<1, kLanes>(LaneRows&, const float* const*, int, int);
template void fromRows<1, kLanes>(const LaneRows&, float* const*, int, int);
template void toRows<2, kLanes>(LaneRows&, const float* const*, int, int);
template void toRows<1, 8>(Rows<8>&, const float* const*, int, int);
template void fromRows<1, 8>(const Rows<8>&, float* const*, int, int);
template void toRows<2, 8>(Rows<8>&, const float* const*, int, int);
template void fromRows<2, 8>(const Rows<8>&, float* const*, int, int);

void sumSlotsInterleaved(const LaneRows& left, const LaneRows& right, const int* count,
                         float* const* out, int slots, int n) {
  dispatch<SumSlots>(left, right, count, out, slots, n);
}

void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n) {
  dispatch<SumVoices>(channel, left, right, count, n);
}

}  // namespace synth
