// One synth voice: three oscillators, two filters, a shaper and a DC blocker,
// driven by two envelopes and two LFOs. The voice engine (synth.cpp) owns 64
// of them and sets them from their modulated parameters once per frame.
#pragma once

#include <cstdint>

#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/envelope.h"
#include "sound/dsp/lfo.h"
#include "sound/dsp/oscillator.h"
#include "sound/dsp/shaper.h"
#include "sound/dsp/voice_filter.h"

namespace synth {

enum FilterRouting : int {
  kRouteSingle = 0,
  kRouteSerial = 1,
  kRouteParallel = 2,
  kRouteCount = 3,  // any other value plays as single
};

// The parallel routing's mix of both filters' outputs into out (which may be
// either).
template <typename T>
inline void parallelMix(const T& first, const T& second, const T& gain1, const T& gain2, T& out) {
  out = first * gain1 + second * gain2;
}

// The output stage's ramp and pan of one sample x: the terms the voice adds
// to its channel's two sides. T is float for one voice or a vector of
// floats for one voice per lane, with the same operations per value.
template <typename T>
inline void panStep(const T& x, T& amplitude, const T& step, const T& panLeft, const T& panRight,
                    T& left, T& right) {
  const T s = x * amplitude;
  amplitude += step;
  left = s * panLeft + kEpsilon;
  right = s * panRight + kEpsilon;
}

// Scratch buffers one voice render needs, owned by the synth.
struct VoiceBuffers {
  float* voice;       // mono, frame length
  float* second;      // mono, frame length (parallel routing)
  const float* auxA;  // interleaved stereo aux buses of this frame
  const float* auxB;
};

struct Voice {
  int note = 0;
  float velocity = 0;                      // 0-127
  int gate = 0;                            // open from note-on until note-off
  float amplitude = 0, amplitudeStep = 0;  // output gain, ramped per sample
  float transpose = 0;                     // semitones
  int routing = 0;
  float panLeft = 0, panRight = 0;
  float filter1Gain = 0, filter2Gain = 0;
  int keySync = 0;  // 1 restarts oscillator phases at note-on, 2 everything
  Oscillator oscillators[3];
  VoiceFilter filters[2];
  Envelope envelopes[2];
  Lfo lfos[2];
  Shaper shaper;
  DcBlocker dc;

  // Voice initialisation: modules cleared, envelopes off, LFOs reseeded.
  void initialise(uint32_t lfoSeed);
  // params: the 59 modulated voice parameters.
  void set(const float* params, const RateConstants& rates);
  void noteOn(int newNote, int newVelocity, const RateConstants& rates);
  void tick(const RateConstants& rates);
  // Adds the voice into the interleaved stereo channel buffer. The synth runs
  // the same steps for many voices at once (voice_lanes.h); this is the
  // one-voice reference of that order.
  void render(float* channel, int n, const VoiceBuffers& buffers, const RateConstants& rates);

  // The steps of render(): the oscillators into the buffer, then the rest.
  void renderOscillators(float* buffer, int n, const float* auxA, const float* auxB);
  void renderAfterOscillators(float* channel, int n, const VoiceBuffers& buffers,
                              const RateConstants& rates);
  // out = first filter's output · its gain + second's · its gain; out may
  // be either input.
  void mixParallel(const float* first, const float* second, float* out, int n) const;
  void addTo(float* channel, const float* buffer, int n);
};

}  // namespace synth
