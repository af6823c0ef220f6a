// The voice oscillator: band-limited triangle/saw and pulse, folded sine,
// filtered noise, FM and the two aux-bus inputs.
//
// render() combines its signal with the voice buffer: modes 1-4 add to it,
// FM and the aux modes replace it, and the ring flag turns either into a
// multiplication. The band-limited modes output the exact mean of the ideal
// waveform over each sample's phase interval, which is what keeps their
// edges free of aliasing without tables.
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"
#include "sound/lanes/vector.h"

namespace synth {

enum OscillatorMode : int {
  kOscOff = 0,
  kOscTriSaw = 1,
  kOscPulse = 2,
  kOscSine = 3,
  kOscNoise = 4,
  kOscFm = 5,
  kOscAuxA = 6,
  kOscAuxB = 7,
  kOscModeCount = 8,  // the mode parameter's low three bits
};

// One sample of the noise generator and its filter into y. U and F are
// uint32_t and float for one oscillator, or vectors of them for one
// oscillator per lane, with the same operations per value.
template <typename U, typename F>
inline void noiseStep(U& seed, F& low, F& band, const F& cutoff, const F& damping, const F& gain,
                      F& y) {
  seed = seed * 0x0BB38435u + 0x3619636Bu;
  F r;
  sameBits(U((seed >> 9) | 0x40000000u), r);
  r = r - 3.0f;
  low += band * cutoff;
  const F high = r - band * damping - low;
  band += high * cutoff;
  y = gain * (band + damping * (high + low));
}

struct Oscillator {
  int mode = 0;             // low 3 bits select the waveform
  int ring = 0;             // bit 0: multiply into the buffer
  uint32_t phase = 0;       // one cycle = 2^32
  uint32_t increment = 0;   // phase step per sample
  uint32_t breakPoint = 0;  // colour: where the rise ends / the pulse flips
  float noiseCutoff = 0;    // noise filter f
  float noiseDamping = 0;   // noise filter d
  uint32_t seed = 0;        // noise generator state
  float gain = 0;           // volume / 128
  float noiseLow = 0, noiseBand = 0;
  float note = 0;   // voice note + voice transpose, semitones
  float pitch = 0;  // own transpose and detune, semitones
  CurveMemo cutoffCurve, pitchCurve;
  SetMemo<9> setMemo;  // p, note and the rate constants set reads

  // index 1-3 picks the oscillator's own noise seed.
  void reset(int index);
  // p: mode, ring, transpose, detune, color, volume (0-128 each).
  void set(const float* p, const RateConstants& k);
  void updatePitch(const RateConstants& k);
  // aux buses are interleaved stereo work buffers of at least n frames.
  void render(float* buffer, int n, const float* auxA, const float* auxB);

 private:
  void renderTriSaw(float* b, int n);
  void renderPulse(float* b, int n);
  void renderSine(float* b, int n);
  void renderNoise(float* b, int n);
  void renderFm(float* b, int n);
  void renderAux(float* b, int n, const float* bus);
};

// Lists, in ascending order, the samples i < n whose phase interval
// [φᵢ − inc, φᵢ] (φᵢ = start + i·inc, wrapping) holds an edge of the
// band-limited waves: the phase wraps in it or passes the break point bp.
// These are the samples that need their exact mean computed; list has room
// for n entries. Returns their count.
int listPhaseEdges(uint32_t start, uint32_t inc, uint32_t bp, int n, uint16_t* list);

}  // namespace synth
