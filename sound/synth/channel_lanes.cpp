// Channel chains in vector lanes: stage by stage over all channels, each
// stage over groups of channels that share its mode.
#include "sound/synth/channel_lanes.h"

#include <initializer_list>

#include "sound/lanes/rows.h"

namespace synth {

namespace {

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

// A chain of its two DC blockers alone (no compressor, bass boost, chorus
// or shaper), which is most channels: both blockers run in one pass.
bool blockersOnly(const ChannelState& c) {
  return compressorMode(c) == Compressor::kModeOff && c.bassBoost.amount == 0 &&
         !c.chorus.active() && c.shaper.mode == kShaperOff;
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
                      const RateConstants& rates, LaneScratch& scratch) {
  const float c = rates.dcCoefficient;
  forGroups(channels, buffers, count, blockersOnly, [&](ChannelState** ch, float** buf, int used) {
    dcBlockerPairLanes(Members<StereoDcBlocker>(ch, used, &ChannelState::inputDc).of,
                       Members<StereoDcBlocker>(ch, used, &ChannelState::shaperDc).of, buf, used, n,
                       c, scratch);
  });
  for (uint32_t mode : {0u, 1u, 2u, 3u, Compressor::kModeOff}) {
    forGroups(
        channels, buffers, count,
        [mode](const ChannelState& s) { return compressorMode(s) == mode && !blockersOnly(s); },
        [&](ChannelState** ch, float** buf, int used) {
          compressorLanes(Members<Compressor>(ch, used, &ChannelState::compressor).of,
                          Members<StereoDcBlocker>(ch, used, &ChannelState::inputDc).of, buf, used,
                          n, c, scratch);
        });
  }
  forGroups(
      channels, buffers, count, [](const ChannelState& s) { return s.bassBoost.amount != 0; },
      [&](ChannelState** ch, float** buf, int used) {
        bassBoostLanes(Members<BassBoost>(ch, used, &ChannelState::bassBoost).of, buf, used, n,
                       scratch);
      });
  forGroups(channels, buffers, count, chorusFirst, [&](ChannelState** ch, float** buf, int used) {
    chorusLanes(Members<ModDelay>(ch, used, &ChannelState::chorus).of, nullptr, buf, used, n, c,
                scratch);
  });
  for (int k = 0; k < count; ++k) {
    if (!blockersOnly(*channels[k])) channels[k]->shaper.renderStereo(buffers[k], n);
  }
  forGroups(channels, buffers, count, chorusAfterShaper,
            [&](ChannelState** ch, float** buf, int used) {
              chorusLanes(Members<ModDelay>(ch, used, &ChannelState::chorus).of,
                          Members<StereoDcBlocker>(ch, used, &ChannelState::shaperDc).of, buf, used,
                          n, c, scratch);
            });
  forGroups(
      channels, buffers, count,
      [](const ChannelState& s) { return !chorusAfterShaper(s) && !blockersOnly(s); },
      [&](ChannelState** ch, float** buf, int used) {
        dcBlockerLanes(Members<StereoDcBlocker>(ch, used, &ChannelState::shaperDc).of, buf, used, n,
                       c, scratch);
      });
}

}  // namespace synth
