// Transposes between voice buffers and sample rows, four lanes by four
// samples at a time.
#include "sound/lane_rows.h"

namespace synth {

const float kSilentRow[2 * kMaxFrameSize] = {};

namespace {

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

}  // namespace

void gatherRows(LaneRows& rows, const float* const* in, int lanes, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < lanes; l += 4) {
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
  }
  for (; i < n; ++i) {
    for (int l = 0; l < lanes; ++l) rows.row[i].v[l] = in[l][i];
  }
}

void scatterRows(const LaneRows& rows, float* const* out, int lanes, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < lanes; l += 4) {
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
  }
  for (; i < n; ++i) {
    for (int l = 0; l < lanes; ++l) out[l][i] = rows.row[i].v[l];
  }
}

}  // namespace synth
