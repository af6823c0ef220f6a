// Channel chains in vector lanes: stage by stage over all channels, each
// stage over groups of channels that share its mode.
#include "sound/synth/channel_lanes.h"

#include <initializer_list>

#include "sound/dsp/dc_blocker_lanes.h"
#include "sound/lanes/stereo_lanes.h"

namespace synth {

namespace {

using lanes::Rows;
using lanes::Vec;

template <int C>
struct BassBoostLanes {
  typedef typename Vec<C>::F F;
  F b0, b1, b2, a1, a2, x1, x2, y1, y2;

  BassBoostLanes(ChannelState* const* ch, int used) {
    using lanes::perSide;
    auto bb = [ch](int k) -> const BassBoost& { return ch[k]->bassBoost; };
    perSide<C>(b0, used, [&](int k, int) { return bb(k).b0; });
    perSide<C>(b1, used, [&](int k, int) { return bb(k).b1; });
    perSide<C>(b2, used, [&](int k, int) { return bb(k).b2; });
    perSide<C>(a1, used, [&](int k, int) { return bb(k).a1; });
    perSide<C>(a2, used, [&](int k, int) { return bb(k).a2; });
    perSide<C>(x1, used, [&](int k, int s) { return bb(k).x1[s]; });
    perSide<C>(x2, used, [&](int k, int s) { return bb(k).x2[s]; });
    perSide<C>(y1, used, [&](int k, int s) { return bb(k).y1[s]; });
    perSide<C>(y2, used, [&](int k, int s) { return bb(k).y2[s]; });
  }
  void store(ChannelState* const* ch, int used) const {
    for (int k = 0; k < used; ++k) {
      BassBoost& b = ch[k]->bassBoost;
      for (int s = 0; s < 2; ++s) {
        const int l = 2 * k + s;
        b.x1[s] = x1[l], b.x2[s] = x2[l], b.y1[s] = y1[l], b.y2[s] = y2[l];
      }
    }
  }
};

template <int C>
struct Shelf {
  typedef typename Vec<C>::F F;
  static SYNTH_SHARED_BODY void run(BassBoostLanes<C>& st, Rows<C>& rows, const int& n) {
    const F b0 = st.b0, b1 = st.b1, b2 = st.b2, a1 = st.a1, a2 = st.a2;
    F x1 = st.x1, x2 = st.x2, y1 = st.y1, y2 = st.y2;
    for (int i = 0; i < n; ++i) {
      const F x = rows.row[i] + kEpsilon;
      const F y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      rows.row[i] = y;
    }
    st.x1 = x1, st.x2 = x2, st.y1 = y1, st.y2 = y2;
  }
};

template <int C>
void bassBoostGroup(ChannelState* const* ch, float* const* buffers, int used, int n) {
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  BassBoostLanes<C> st(ch, used);
  lanes::dispatch<Shelf<C>>(st, rows, n);
  st.store(ch, used);
  lanes::scatterRows(rows, buffers, used, n);
}

template <int C>
void dcGroup(StereoDcBlocker* const* blockers, float* const* buffers, int used, int n,
             float coefficient) {
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  DcLanes<C> dc(blockers, used);
  dcRows(dc, rows, n, coefficient);
  dc.store(blockers, used);
  lanes::scatterRows(rows, buffers, used, n);
}

// Runs `stage` on the channels that `member` picks, in groups of up to
// kMaxGroupChannels.
template <class Member, class Stage>
void forGroups(ChannelState* const* channels, float* const* buffers, int count, Member member,
               Stage stage) {
  ChannelState* ch[kMaxGroupChannels];
  float* buf[kMaxGroupChannels];
  int used = 0;
  for (int k = 0; k < count; ++k) {
    if (!member(*channels[k])) continue;
    ch[used] = channels[k];
    buf[used++] = buffers[k];
    if (used == kMaxGroupChannels) stage(ch, buf, used), used = 0;
  }
  if (used > 0) stage(ch, buf, used);
}

// The compressor modes: the four detectors and off.
uint32_t compressorMode(const ChannelState& c) {
  return (c.compressor.bits & Compressor::kModeOff) ? Compressor::kModeOff : c.compressor.bits & 3;
}

bool chorusFirst(const ChannelState& c) {
  return c.effectOrder != 0 && c.chorus.active();
}
bool chorusAfterShaper(const ChannelState& c) {
  return c.effectOrder == 0 && c.chorus.active();
}

// The members of a group of channels, for the stages that take modules.
template <class Module>
struct Members {
  Module* of[kMaxGroupChannels];

  Members(ChannelState* const* ch, int used, Module ChannelState::*member) {
    for (int k = 0; k < used; ++k) of[k] = &(ch[k]->*member);
  }
};

}  // namespace

void runChannelChains(ChannelState* const* channels, float* const* buffers, int count, int n,
                      const RateConstants& rates) {
  const float c = rates.dcCoefficient;
  for (uint32_t mode : {0u, 1u, 2u, 3u, Compressor::kModeOff}) {
    forGroups(
        channels, buffers, count,
        [mode](const ChannelState& s) { return compressorMode(s) == mode; },
        [&](ChannelState** ch, float** buf, int used) {
          compressorLanes(Members<Compressor>(ch, used, &ChannelState::compressor).of,
                          Members<StereoDcBlocker>(ch, used, &ChannelState::inputDc).of, buf, used,
                          n, c);
        });
  }
  forGroups(
      channels, buffers, count, [](const ChannelState& s) { return s.bassBoost.amount != 0; },
      [&](ChannelState** ch, float** buf, int used) {
        bassBoostGroup<kMaxGroupChannels>(ch, buf, used, n);
      });
  forGroups(channels, buffers, count, chorusFirst, [&](ChannelState** ch, float** buf, int used) {
    chorusLanes(Members<ModDelay>(ch, used, &ChannelState::chorus).of, nullptr, buf, used, n, c);
  });
  for (int k = 0; k < count; ++k) channels[k]->shaper.renderStereo(buffers[k], n);
  forGroups(channels, buffers, count, chorusAfterShaper,
            [&](ChannelState** ch, float** buf, int used) {
              chorusLanes(Members<ModDelay>(ch, used, &ChannelState::chorus).of,
                          Members<StereoDcBlocker>(ch, used, &ChannelState::shaperDc).of, buf, used,
                          n, c);
            });
  forGroups(
      channels, buffers, count, [](const ChannelState& s) { return !chorusAfterShaper(s); },
      [&](ChannelState** ch, float** buf, int used) {
        dcGroup<kMaxGroupChannels>(Members<StereoDcBlocker>(ch, used, &ChannelState::shaperDc).of,
                                   buf, used, n, c);
      });
}

}  // namespace synth
