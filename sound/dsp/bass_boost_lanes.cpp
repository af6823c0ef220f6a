// The bass boosts of up to four channels in vector lanes, one channel side
// to a lane, each lane doing the shelf's scalar step.
#include "sound/dsp/bass_boost.h"
#include "sound/lanes/rows.h"

namespace synth {

namespace {

// Lane 2k + s: side s of boost k.
struct ShelfLanes {
  GroupFloats b0, b1, b2, a1, a2, x1, x2, y1, y2;

  // Both lanes of a boost get the same coefficients, while the state differs per side.
  void load(BassBoost* const* bb, int used) {
    perSide(b0, used, [&](int k, int) { return bb[k]->b0; });
    perSide(b1, used, [&](int k, int) { return bb[k]->b1; });
    perSide(b2, used, [&](int k, int) { return bb[k]->b2; });
    perSide(a1, used, [&](int k, int) { return bb[k]->a1; });
    perSide(a2, used, [&](int k, int) { return bb[k]->a2; });
    perSide(x1, used, [&](int k, int s) { return bb[k]->x1[s]; });
    perSide(x2, used, [&](int k, int s) { return bb[k]->x2[s]; });
    perSide(y1, used, [&](int k, int s) { return bb[k]->y1[s]; });
    perSide(y2, used, [&](int k, int s) { return bb[k]->y2[s]; });
  }
  // Writes back only the filter state, since the run leaves the coefficients unchanged. Side 1 of
  // boost 1, for example, comes from lane 3.
  void store(BassBoost* const* bb, int used) const {
    for (int k = 0; k < used; ++k) {
      for (int s = 0; s < 2; ++s) {
        const int l = 2 * k + s;
        bb[k]->x1[s] = x1.v[l], bb[k]->x2[s] = x2.v[l];
        bb[k]->y1[s] = y1.v[l], bb[k]->y2[s] = y2.v[l];
      }
    }
  }
};

// Each output depends on the two before it, so the samples of one side cannot be computed in
// parallel. The vectors therefore span channel sides, and time advances one row at a time.
struct ShelfRows {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, ShelfLanes& st, GroupRows& rows, const int& n) {
    // The state lives in locals during the loop and goes back to st afterwards, ready for store().
    V x1[P], x2[P], y1[P], y2[P];
    for (int h = 0; h < P; ++h) {
      const int p = first + h;
      x1[h] = at<V>(st.x1, p), x2[h] = at<V>(st.x2, p);
      y1[h] = at<V>(st.y1, p), y2[h] = at<V>(st.y2, p);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int p = first + h;
        V& y = at<V>(rows.row[i], p);
        shelfStep(y, at<V>(st.b0, p), at<V>(st.b1, p), at<V>(st.b2, p), at<V>(st.a1, p),
                  at<V>(st.a2, p), x1[h], x2[h], y1[h], y2[h], y);
      }
    }
    for (int h = 0; h < P; ++h) {
      const int p = first + h;
      at<V>(st.x1, p) = x1[h], at<V>(st.x2, p) = x2[h];
      at<V>(st.y1, p) = y1[h], at<V>(st.y2, p) = y2[h];
    }
  }
};

}  // namespace

// Unlike BassBoost::render, this does not test amount, so the caller must pass only boosts with a
// nonzero one. The first scratch group is overwritten.
void bassBoostLanes(BassBoost* const* boosts, float* const* buffers, int used, int n,
                    LaneScratch& scratch) {
  GroupBuffers io(buffers, used);
  GroupRows& rows = scratch.groups[0];
  io.gather(rows, n);
  ShelfLanes st;
  st.load(boosts, used);
  // Two lanes per boost: three boosts run lanes 0 to 5.
  runParts<ShelfRows, kGroupLanes>(0, 2 * used, st, rows, n);
  st.store(boosts, used);
  io.scatter(rows, n);
}

}  // namespace synth
