// The longest run of samples any lane loop or work buffer holds: the longest
// control frame a supported sample rate produces (128 samples at 44100 Hz,
// 280 at 96 kHz).
#pragma once

namespace synth {

constexpr int kMaxFrameSize = 280;

}  // namespace synth
