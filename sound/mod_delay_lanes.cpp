// The chorus of up to four channels in vector lanes, optionally after the
// shaper DC blocker. The LFO sweep, the read positions, the interpolation and
// the mix run lane-wise; only the line reads and writes go lane by lane,
// each lane to its own line, in the scalar code's order per line.
#include "sound/channel_lanes.h"
#include "sound/channel_stages.h"

namespace synth {

namespace {

using lanes::Rows;
using lanes::Vec;

template <int C>
struct ChorusLanes {
  typedef typename Vec<C>::F F;
  typedef typename Vec<C>::U U;
  lanes::DcLanes<C> dc;
  F dry, wet, feedback, dcCoefficient;
  // Per lane: the right side reads one sample further back, and its LFO
  // runs phaseOffset ahead.
  U delay, phase, phaseStep, depth, mask, writePos;
  float* line[2 * kMaxGroupChannels];
  int lanesUsed;

  ChorusLanes(ChannelState* const* ch, StereoDcBlocker* const* blockers, int used, float c)
      : dc(blockers, used), lanesUsed(2 * used) {
    using lanes::perSide;
    auto md = [ch](int k) -> const ModDelay& { return ch[k]->chorus; };
    perSide<C>(dry, used, [&](int k, int) { return md(k).dry; });
    perSide<C>(wet, used, [&](int k, int) { return md(k).wet; });
    perSide<C>(feedback, used, [&](int k, int) { return md(k).feedback; });
    dcCoefficient = F{} + c;
    perSide<C>(delay, used, [&](int k, int s) {
      return s ? uint32_t(md(k).rightDelay) + 1u : uint32_t(md(k).leftDelay);
    });
    perSide<C>(phase, used,
               [&](int k, int s) { return s ? md(k).phase + md(k).phaseOffset : md(k).phase; });
    perSide<C>(phaseStep, used, [&](int k, int) { return md(k).phaseStep; });
    perSide<C>(depth, used, [&](int k, int) { return md(k).depth; });
    perSide<C>(mask, used, [&](int k, int) { return md(k).mask; });
    perSide<C>(writePos, used, [&](int k, int) { return md(k).writePos; });
    for (int k = 0; k < used; ++k)
      line[2 * k] = ch[k]->chorus.left, line[2 * k + 1] = ch[k]->chorus.right;
  }

  void store(ChannelState* const* ch, int used) const {
    for (int k = 0; k < used; ++k) {
      ch[k]->chorus.writePos = writePos[2 * k];
      ch[k]->chorus.phase = phase[2 * k];
    }
  }
};

template <int C, bool Dc>
struct Chorus {
  typedef typename Vec<C>::F F;
  typedef typename Vec<C>::U U;
  typedef typename Vec<C>::I I;

  // ModDelay::read's whole samples and weight of the sweep
  // triangle × depth, a 64-bit product, from two 32-bit halves: depth is
  // below 2^10, so neither partial product overflows.
  static SYNTH_SHARED_BODY void sweep(U phase, U depth, U& whole, F& weight) {
    const U doubled = phase << 1;
    // The sign bit spread over the lane: phase ≥ 2^31.
    const U triangle = lanes::choose((I)phase >> 31, ~doubled, doubled);
    const U high = (triangle >> 16) * depth, low = (triangle & 0xFFFFu) * depth;
    whole = (high + (low >> 16)) >> 16;
    const U fraction = (high << 16) + low;
    weight = 1.0f - ((F)((fraction >> 9) | 0x3F800000u) - 1.0f);
  }

  static SYNTH_SHARED_BODY void run(ChorusLanes<C>& st, Rows<C>& rows, const int& n) {
    lanes::DcLanes<C> dc = st.dc;
    const F d = st.dry, v = st.wet, fb = st.feedback, c = st.dcCoefficient;
    const U delay = st.delay, step = st.phaseStep, depth = st.depth, mask = st.mask;
    U ph = st.phase, w = st.writePos;
    const int used = st.lanesUsed;
    F a = {}, b = {};
    for (int i = 0; i < n; ++i) {
      F x = rows.row[i];
      if (Dc) dc.step(x, c);
      x = x + kEpsilon;
      U whole;
      F weight;
      sweep(ph, depth, whole, weight);
      const U j = (w - delay - whole) & mask;
      const U j1 = (j + 1) & mask;
      for (int l = 0; l < used; ++l) a[l] = st.line[l][j[l]], b[l] = st.line[l][j1[l]];
      const F read = a + (b - a) * weight;
      rows.row[i] = x * d + read * v;
      const F back = x + read * fb;
      for (int l = 0; l < used; ++l) st.line[l][w[l]] = back[l];
      ph += step;
      w = (w + 1) & mask;
    }
    st.dc = dc;
    st.phase = ph;
    st.writePos = w;
  }
};

template <int C>
void chorusGroup(ChannelState* const* ch, float* const* buffers, int used, int n, bool shaperDc,
                 float dcCoefficient) {
  StereoDcBlocker* blockers[kMaxGroupChannels];
  for (int k = 0; k < used; ++k) blockers[k] = &ch[k]->shaperDc;
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  ChorusLanes<C> st(ch, blockers, used, dcCoefficient);
  if (shaperDc) {
    lanes::dispatch<Chorus<C, true>>(st, rows, n);
    st.dc.store(blockers, used);
  } else {
    lanes::dispatch<Chorus<C, false>>(st, rows, n);
  }
  st.store(ch, used);
  lanes::scatterRows(rows, buffers, used, n);
}

}  // namespace

void chorusLanes(ChannelState* const* channels, float* const* buffers, int used, int n,
                 bool shaperDc, float dcCoefficient) {
  chorusGroup<kMaxGroupChannels>(channels, buffers, used, n, shaperDc, dcCoefficient);
}

}  // namespace synth
