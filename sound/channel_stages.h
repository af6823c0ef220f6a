// The stages of the channel chain for one group of up to four channels in
// vector lanes (channel_lanes.h). Every channel of a group is in the same
// mode for the stage; each call gives each channel the samples and state of
// its own scalar stage.
#pragma once

#include "sound/channel_state.h"

namespace synth {

// Eight lanes, one AVX2 register per value: on wider vectors GCC does the
// comparisons lane by lane.
constexpr int kMaxGroupChannels = 4;

// channels[k]->inputDc then the compressor, as Compressor::renderAfter; all
// in one compressor mode (bits & 7).
void compressorLanes(ChannelState* const* channels, float* const* buffers, int used, int n,
                     float dcCoefficient);
// BassBoost::render of channels whose boost is on.
void bassBoostLanes(ChannelState* const* channels, float* const* buffers, int used, int n);
// StereoDcBlocker::render of each channel's blockers[k].
void dcBlockerLanes(StereoDcBlocker* const* blockers, float* const* buffers, int used, int n,
                    float coefficient);
// The active choruses, as ModDelay::renderInPlace or, with shaperDc, as
// renderInPlaceAfter the channels' shaper DC blockers.
void chorusLanes(ChannelState* const* channels, float* const* buffers, int used, int n,
                 bool shaperDc, float dcCoefficient);

}  // namespace synth
