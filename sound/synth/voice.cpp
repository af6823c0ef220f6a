// Voice set-up, note-on and the per-frame render of one voice.
#include "sound/synth/voice.h"

#include "sound/synth/patch_layout.h"

namespace synth {

// Leaves every envelope off, which is how noteOn recognises a silent voice. Both LFOs get the same
// seed, while each oscillator gets its own number, 1 to 3.
void Voice::initialise(uint32_t lfoSeed) {
  for (int i = 0; i < 3; ++i) oscillators[i].reset(i + 1);
  for (Envelope& e : envelopes) e.stage = kEnvOff;
  for (VoiceFilter& f : filters) f.reset();
  for (Lfo& l : lfos) l.init(lfoSeed);
  shaper.reset();
  dc.reset();
}

void Voice::set(const float* p, const RateConstants& rates) {
  // Equal-power pan: the squares of the two gains sum to 1, so 64 gives about 0.707 on each side.
  // The parameter must stay within 0 to 128, or one square root turns into NaN.
  const float pan = p[patch::kPan] / 128.0f;
  panLeft = std::sqrt(1.0f - pan);
  panRight = std::sqrt(pan);
  transpose = p[patch::kTranspose] - 64.0f;
  routing = roundToInt(p[patch::kRouting]);
  // Only one filter is turned down at a time: 64 leaves both gains at 1, 96 gives 0.5 and 1, 32
  // gives 1 and 0.5.
  const float balance = (p[patch::kBalance] - 64.0f) / 64.0f;
  filter1Gain = balance >= 0.0f ? 1.0f - balance : 1.0f;
  filter2Gain = balance >= 0.0f ? 1.0f : 1.0f + balance;
  keySync = roundToInt(p[patch::kKeySync]);
  for (int i = 0; i < 3; ++i) {
    oscillators[i].note = static_cast<float>(note) + transpose;
    oscillators[i].set(p + patch::kOsc1 + i * patch::kOscStride, rates);
  }
  for (int i = 0; i < 2; ++i) {
    envelopes[i].set(p + patch::kEnv1 + i * patch::kEnvStride);
    const float* fp = p + patch::kFilter1 + i * patch::kFilterStride;
    filters[i].set(fp[0], fp[1], fp[2], rates);
    lfos[i].set(p + patch::kLfo1 + i * patch::kLfoStride);
  }
  shaper.set(p + patch::kShaper, rates);
}

void Voice::noteOn(int newNote, int newVelocity, const RateConstants& rates) {
  // A voice taken over while it still sounds (held, or in its release) keeps
  // its DC blocker's state: clearing it would step the output by the
  // blocker's last value, a click on every low note. A silent voice, or one
  // that restarts fully, starts the blocker from rest.
  const bool sounding = envelopes[0].stage != kEnvOff;
  note = newNote;
  for (Oscillator& o : oscillators) o.note = static_cast<float>(newNote) + transpose;
  velocity = static_cast<float>(newVelocity);
  gate = 1;
  // Has to come after `sounding` is read, since from here on no envelope is off.
  for (Envelope& e : envelopes) e.stage = kEnvAttack;
  if (keySync != 0) {
    for (Oscillator& o : oscillators) o.phase = 0;
  }
  // Without this full restart the envelope levels and the amplitude carry over, so a retaken voice
  // ramps on from its current loudness instead of jumping to zero.
  if (keySync == 2) {
    for (Envelope& e : envelopes) e.level = 0;
    amplitude = 0;
    for (int i = 0; i < 3; ++i) oscillators[i].reset(i + 1);
    for (VoiceFilter& f : filters) f.reset();
    shaper.reset();
  }
  for (Oscillator& o : oscillators) o.updatePitch(rates);
  for (Lfo& l : lfos) l.keyOn();
  if (!sounding || keySync == 2) dc.reset();
}

void Voice::tick(const RateConstants& rates) {
  for (Envelope& e : envelopes) e.tick(gate != 0);
  for (Lfo& l : lfos) l.tick();
  // Needs the envelopes ticked first. The ramp starts from the gain actually reached, so rounding
  // does not build up over frames: from 0.25 with output 64 and an inverse frame size of 1/64, the
  // step is 0.25/64 and 64 samples end at 0.5.
  amplitudeStep = (envelopes[0].output / 128.0f - amplitude) * rates.inverseFrameSize;
}

void Voice::renderOscillators(float* buffer, int n, const float* auxA, const float* auxB) {
  for (int i = 0; i < n; ++i) buffer[i] = 0.0f;
  for (Oscillator& o : oscillators) o.render(buffer, n, auxA, auxB);
}

void Voice::mixParallel(const float* first, const float* second, float* out, int n) const {
  for (int i = 0; i < n; ++i) parallelMix(first[i], second[i], filter1Gain, filter2Gain, out[i]);
}

void Voice::addTo(float* channel, const float* buffer, int n) {
  float amp = amplitude;
  const float step = amplitudeStep, left = panLeft, right = panRight;
  for (int i = 0; i < n; ++i) {
    float l, r;
    panStep(buffer[i], amp, step, left, right, l, r);
    channel[2 * i] += l;
    channel[2 * i + 1] += r;
  }
  // The next tick measures its step from this value.
  amplitude = amp;
}

void Voice::render(float* channel, int n, const VoiceBuffers& b, const RateConstants& rates) {
  renderOscillators(b.voice, n, b.auxA, b.auxB);
  renderAfterOscillators(channel, n, b, rates);
}

void Voice::renderAfterOscillators(float* channel, int n, const VoiceBuffers& b,
                                   const RateConstants& rates) {
  float* buffer = b.voice;
  // Runs before the first filter, which overwrites the oscillator signal in place; afterwards the
  // second would be fed filtered sound, as in serial routing.
  if (routing == kRouteParallel) filters[1].render(buffer, b.second, n);
  filters[0].render(buffer, buffer, n);
  if (routing == kRouteParallel) {
    mixParallel(buffer, b.second, buffer, n);
  } else if (routing == kRouteSerial) {
    filters[1].render(buffer, buffer, n);
  }
  shaper.renderMono(buffer, buffer, n);
  // Sits ahead of the gain ramp, so the blocker's state follows the signal before amplitude and
  // pan.
  dc.render(buffer, buffer, n, rates.dcCoefficient);
  addTo(channel, buffer, n);
}

}  // namespace synth
