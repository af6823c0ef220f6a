// Transposes between per-lane buffers and sample rows, and the sums of
// channel slots out of rows.
#include "sound/lanes/rows.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {

const float kSilentRow[2 * kMaxFrameSize] = {};

namespace {

// Moves samples between per-lane buffers and rows: buffers[l][i] to lane l
// of row i (ToRows) or back. A block of W lanes by W samples goes as W
// vector loads from one side, a transpose and W stores to the other; Wide
// takes blocks of eight where lanes and samples allow, then four.
template <bool ToRows, typename V>
SYNTH_SHARED_BODY void moveBlock(LaneRows& rows, float* const* buffers, int l, int i) {
  constexpr int w = int(sizeof(V) / sizeof(float));
  V r[w];
#pragma GCC unroll 8
  for (int k = 0; k < w; ++k) {
    std::memcpy(&r[k], ToRows ? buffers[l + k] + i : rows.row[i + k].v + l, sizeof(V));
  }
  transposeSquare(r);
#pragma GCC unroll 8
  for (int k = 0; k < w; ++k) {
    std::memcpy(ToRows ? rows.row[i + k].v + l : buffers[l + k] + i, &r[k], sizeof(V));
  }
}

template <bool Wide, bool ToRows>
SYNTH_SHARED_BODY void moveRowsBody(LaneRows& rows, float* const* buffers, int lanes, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      int l = 0;
      for (; l + 8 <= lanes; l += 8) moveBlock<ToRows, V8>(rows, buffers, l, i);
      for (; l < lanes; l += 4) {
        moveBlock<ToRows, V4>(rows, buffers, l, i);
        moveBlock<ToRows, V4>(rows, buffers, l, i + 4);
      }
    }
  }
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < lanes; l += 4) moveBlock<ToRows, V4>(rows, buffers, l, i);
  }
  for (; i < n; ++i) {
    for (int l = 0; l < lanes; ++l) {
      float& lane = rows.row[i].v[l];
      float& sample = buffers[l][i];
      if (ToRows) {
        lane = sample;
      } else {
        sample = lane;
      }
    }
  }
}

// One slot's sums for samples i … i + 7 from the transposed lanes r (eight
// samples per lane; the slot's lanes start at r[first]).
SYNTH_SHARED_BODY V8 sumSlot(const V8* r, int first, int count) {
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
          const V8 sl = sumSlot(l, 4 * half, count[s + half]);
          const V8 sr = sumSlot(r, 4 * half, count[s + half]);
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

template <bool ToRows>
void moveRowsPlain(LaneRows& rows, float* const* buffers, int lanes, int n) {
  moveRowsBody<false, ToRows>(rows, buffers, lanes, n);
}
template <bool ToRows>
SYNTH_WIDE_TARGET void moveRowsWide(LaneRows& rows, float* const* buffers, int lanes, int n) {
  moveRowsBody<true, ToRows>(rows, buffers, lanes, n);
}

template <bool ToRows>
void moveRows(LaneRows& rows, float* const* buffers, int lanes, int n) {
  if (wideVectorsEnabled()) {
    moveRowsWide<ToRows>(rows, buffers, lanes, n);
  } else {
    moveRowsPlain<ToRows>(rows, buffers, lanes, n);
  }
}

// Each sample adds its voices in list order; the vectors only carry several
// samples at once. The wide build keeps its sums in the order the unpack
// instructions leave the samples in (l0 r0 l1 r1 | l4 r4 l5 r5 and
// l2 r2 l3 r3 | l6 r6 l7 r7) and restores the buffer's order once per step.
template <bool Wide>
SYNTH_SHARED_BODY void sumVoiceOutputsBody(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      V8 a, b;
      std::memcpy(&a, channel + 2 * i, 32);
      std::memcpy(&b, channel + 2 * i + 8, 32);
      V8 low = __builtin_shuffle(a, b, M8{0, 1, 2, 3, 8, 9, 10, 11});
      V8 high = __builtin_shuffle(a, b, M8{4, 5, 6, 7, 12, 13, 14, 15});
      for (int k = 0; k < count; ++k) {
        V8 l, r;
        std::memcpy(&l, left[k] + i, 32);
        std::memcpy(&r, right[k] + i, 32);
        low += __builtin_shuffle(l, r, M8{0, 8, 1, 9, 4, 12, 5, 13});
        high += __builtin_shuffle(l, r, M8{2, 10, 3, 11, 6, 14, 7, 15});
      }
      a = __builtin_shuffle(low, high, M8{0, 1, 2, 3, 8, 9, 10, 11});
      b = __builtin_shuffle(low, high, M8{4, 5, 6, 7, 12, 13, 14, 15});
      std::memcpy(channel + 2 * i, &a, 32);
      std::memcpy(channel + 2 * i + 8, &b, 32);
    }
  }
  for (; i + 4 <= n; i += 4) {
    V4 low, high;
    std::memcpy(&low, channel + 2 * i, 16);
    std::memcpy(&high, channel + 2 * i + 4, 16);
    for (int k = 0; k < count; ++k) {
      V4 l, r;
      std::memcpy(&l, left[k] + i, 16);
      std::memcpy(&r, right[k] + i, 16);
      low += __builtin_shuffle(l, r, M4{0, 4, 1, 5});
      high += __builtin_shuffle(l, r, M4{2, 6, 3, 7});
    }
    std::memcpy(channel + 2 * i, &low, 16);
    std::memcpy(channel + 2 * i + 4, &high, 16);
  }
  for (; i < n; ++i) {
    for (int k = 0; k < count; ++k) {
      channel[2 * i] += left[k][i];
      channel[2 * i + 1] += right[k][i];
    }
  }
}

void sumVoiceOutputsPlain(float* channel, const float* const* left, const float* const* right,
                          int count, int n) {
  sumVoiceOutputsBody<false>(channel, left, right, count, n);
}
SYNTH_WIDE_TARGET void sumVoiceOutputsWide(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  sumVoiceOutputsBody<true>(channel, left, right, count, n);
}

}  // namespace

// The mover only reads the side it copies from; the casts let one body
// serve both directions.
void gatherRows(LaneRows& rows, const float* const* in, int lanes, int n) {
  moveRows<true>(rows, const_cast<float* const*>(in), lanes, n);
}

void sumSlotsInterleaved(const LaneRows& left, const LaneRows& right, const int* count,
                         float* const* out, int slots, int n) {
  if (wideVectorsEnabled() && slots % 2 == 0) {
    sumSlotsWide(left, right, count, out, slots, n);
  } else {
    sumSlotsPlain(left, right, count, out, slots, n);
  }
}

void scatterRows(const LaneRows& rows, float* const* out, int lanes, int n) {
  moveRows<false>(const_cast<LaneRows&>(rows), out, lanes, n);
}

void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n) {
  if (wideVectorsEnabled()) {
    sumVoiceOutputsWide(channel, left, right, count, n);
  } else {
    sumVoiceOutputsPlain(channel, left, right, count, n);
  }
}

}  // namespace synth
