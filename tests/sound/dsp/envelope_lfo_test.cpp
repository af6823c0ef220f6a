// Envelope stage timing and LFO waves, stepped per control frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/dsp/envelope.h"
#include "sound/dsp/lfo.h"

using synth::Envelope;
using synth::Lfo;

namespace {

// Steps envelopes and LFOs one control frame per tick and checks stage, level and output against
// values worked out by hand. The make functions pass raw parameters through set(), so the checks
// cover parameter conversion as well. Envelope stages change inside tick(), driven by its gate
// argument, while an LFO gets key-ons through a separate call. The last tests cover the memo that
// spares a curve repeated arguments.
Envelope makeEnvelope(float a, float d, float s, float t, float r, float g) {
  Envelope e;
  const float p[6] = {a, d, s, t, r, g};
  e.set(p);
  return e;
}

TEST(Envelope, AttackTakesTheFramesItsStepGives) {
  struct Case {
    float attack;
    int frames;  // ticks until the decay stage
  };
  // step = 2^(7 − 0.09375·A): 128, 16, 2 per frame.
  for (const Case c : {Case{0, 1}, Case{32, 8}, Case{64, 64}}) {
    Envelope e = makeEnvelope(c.attack, 100, 64, 64, 64, 128);
    // The limit of 1000 turns a missed stage change into a failed check instead of an endless
    // loop. The tick that reaches 128 also enters decay, so attack 32 with a step of 16 needs 128
    // / 16 = 8.
    int ticks = 0;
    while (e.stage != synth::kEnvDecay && ticks < 1000) e.tick(true), ++ticks;
    EXPECT_EQ(ticks, c.frames) << c.attack;
    EXPECT_EQ(e.level, 128.0f);
    EXPECT_EQ(e.output, 128.0f);
  }
}

TEST(Envelope, DecaysToSustainHoldsAndReleasesToOff) {
  Envelope e = makeEnvelope(0, 64, 32, 64, 64, 64);
  e.tick(true);  // attack completes in one tick
  int decayTicks = 0;
  while (e.stage == synth::kEnvDecay) e.tick(true), ++decayTicks;
  // factor 1 − 2^−5.5 per frame from 128 to 32: log(1/4)/log(factor) ≈ 62.
  EXPECT_NEAR(decayTicks, 62, 2);
  EXPECT_EQ(e.stage, synth::kEnvSustain);
  for (int i = 0; i < 100; ++i) e.tick(true);
  EXPECT_EQ(e.level, 32.0f);  // sustain time 64 holds
  // Output is level times gain / 128: 32 · 64 / 128 = 16.
  EXPECT_EQ(e.output, 16.0f);
  e.tick(false);
  EXPECT_EQ(e.stage, synth::kEnvRelease);
  EXPECT_LT(e.level, 32.0f);
  int releaseTicks = 0;
  while (e.stage != synth::kEnvOff && releaseTicks < 10000) e.tick(false), ++releaseTicks;
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_LT(releaseTicks, 10000);
}

TEST(Envelope, SustainZeroNeverReachesSustainAndEndsWithTheGateOpen) {
  Envelope e = makeEnvelope(0, 40, 0, 64, 64, 128);
  int ticks = 0;
  bool sawSustain = false;
  while (ticks < 100000) {
    e.tick(true);
    ++ticks;
    // Checked on each tick, since a brief pass through sustain would not show in the final stage.
    sawSustain |= e.stage == synth::kEnvSustain;
    if (e.stage == synth::kEnvOff) break;
  }
  EXPECT_FALSE(sawSustain);
  EXPECT_EQ(e.stage, synth::kEnvOff);
  EXPECT_EQ(e.level, 0.0f);
}

TEST(Envelope, SustainTimeMovesTheLevel) {
  Envelope rising = makeEnvelope(0, 0, 64, 100, 64, 128);
  Envelope falling = makeEnvelope(0, 0, 64, 20, 64, 128);
  for (int i = 0; i < 3; ++i) rising.tick(true), falling.tick(true);
  EXPECT_EQ(rising.stage, synth::kEnvSustain);
  const float r0 = rising.level, f0 = falling.level;
  for (int i = 0; i < 50; ++i) rising.tick(true), falling.tick(true);
  EXPECT_GT(rising.level, r0);
  EXPECT_LT(falling.level, f0);
  for (int i = 0; i < 5000; ++i) rising.tick(true);
  EXPECT_EQ(rising.level, 128.0f);  // capped
}

TEST(Envelope, ReopenedGateRestartsTheAttackFromTheCurrentLevel) {
  Envelope e = makeEnvelope(32, 64, 100, 64, 64, 128);
  e.tick(true), e.tick(true);  // 32
  e.tick(false);
  const float released = e.level;
  e.tick(true);
  EXPECT_EQ(e.stage, synth::kEnvAttack);
  // The reopening tick already adds an attack step, and adds it to the released level; a restart
  // from 0 would give 16.
  EXPECT_FLOAT_EQ(e.level, released + 16.0f);
}

// ---- LFO --------------------------------------------------------------------------

Lfo makeLfo(float mode, float sync, float envMode, float rate, float phase, float polarity,
            float amplify) {
  Lfo l;
  l.init(12345);
  const float p[7] = {mode, sync, envMode, rate, phase, polarity, amplify};
  l.set(p);
  return l;
}

// Rate 128 steps 2^30 per frame: a quarter cycle per tick.
std::vector<float> firstValues(Lfo l, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) l.tick(), v.push_back(l.output);
  return v;
}

TEST(Lfo, WavesAtQuarterCycleSteps) {
  struct Case {
    int mode;
    std::vector<float> want;
  };
  const float top = 1.0f - 1.0f / 8388608.0f;
  const Case cases[] = {
      {0, {0, 0.25f, 0.5f, 0.75f, 0}}, {1, {0, 0.5f, top, 0.5f, 0}},
      {2, {0, 0, top, top, 0}},        {3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f}},
      {6, {0, 0.25f, 0.5f, 0.75f, 0}},
  };
  for (const Case& c : cases) {
    // The first tick outputs phase 0 before any advance. Four steps of 2^30 wrap the 32-bit phase,
    // so the fifth value repeats the first.
    std::vector<float> got = firstValues(makeLfo(float(c.mode), 0, 0, 128, 0, 0, 1), 5);
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(got[i], c.want[i], 2e-4) << "mode " << c.mode << " tick " << i;
    }
  }
}

TEST(Lfo, PolarityScalesAndShifts) {
  std::vector<float> neg = firstValues(makeLfo(0, 0, 0, 128, 0, 1, 40), 3);
  std::vector<float> bi = firstValues(makeLfo(0, 0, 0, 128, 0, 2, 40), 3);
  // Polarity 1 negates: -0.25 · 40 = -10. Polarity 2 centres the wave on zero: (0 - 0.5) · 40 =
  // -20 and (0.5 - 0.5) · 40 = 0.
  EXPECT_FLOAT_EQ(neg[1], -10.0f);
  EXPECT_FLOAT_EQ(bi[0], -20.0f);
  EXPECT_FLOAT_EQ(bi[2], 0.0f);
}

TEST(Lfo, SampleAndHoldDrawsOncePerCycle) {
  Lfo l = makeLfo(4, 0, 0, 128, 0, 0, 1);
  std::vector<float> v = firstValues(l, 12);
  // Phase 0 is not below lastPhase 0, so the seed's own value holds first.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(v[i], v[0]);
  // Tick 4 is the first after the phase wraps. Two draws could be equal by chance, so this relies
  // on the fixed seed in makeLfo.
  EXPECT_NE(v[4], v[3]);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(v[i], v[4]);
  EXPECT_NE(v[8], v[7]);
}

TEST(Lfo, EnvelopeModeHoldsAfterOneCycleUntilASyncedKeyOn) {
  Lfo l = makeLfo(0, 1, 1, 128, 32, 0, 1);  // start phase a quarter cycle in
  l.keyOn();
  std::vector<float> v;
  // Start phase 32 of 128 gives 0.25, 0.5 and 0.75; the next step would wrap, so from v[3] on the
  // output stays just below 1.
  for (int i = 0; i < 8; ++i) l.tick(), v.push_back(l.output);
  EXPECT_NEAR(v[0], 0.25f, 1e-6);
  EXPECT_NEAR(v[2], 0.75f, 1e-6);
  const float held = 1.0f - 1.0f / 8388608.0f;
  for (int i = 3; i < 8; ++i) EXPECT_EQ(v[i], held) << i;
  l.keyOn();
  l.tick();
  EXPECT_NEAR(l.output, 0.25f, 1e-6);
}

TEST(Lfo, KeyOnWithoutSyncKeepsThePhase) {
  Lfo l = makeLfo(0, 0, 0, 128, 64, 0, 1);
  l.tick();
  l.keyOn();
  l.tick();
  // 0.25 is the second step from phase 0; a restart at start phase 64 would give 0.5.
  EXPECT_NEAR(l.output, 0.25f, 1e-6);
}

}  // namespace

// The per-frame curves keep their last result: a repeated argument must give
// exactly what a fresh call gives, a changed one (even only in sign) a new
// call.
TEST(CurveMemo, RepeatsTheLastResultOnlyForTheSameArgumentBits) {
  synth::CurveMemo memo;
  int calls = 0;
  const auto curve = [&calls](float x) {
    ++calls;
    return std::atan(x);
  };
  EXPECT_EQ(memo(0.75f, curve), std::atan(0.75f));
  EXPECT_EQ(memo(0.75f, curve), std::atan(0.75f));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(memo(-0.75f, curve), std::atan(-0.75f));
  // 0.0 and -0.0 compare equal, so a memo using == would return the wrong sign for the second; the
  // argument's bits must decide.
  EXPECT_FALSE(std::signbit(memo(0.0f, curve)));
  EXPECT_TRUE(std::signbit(memo(-0.0f, curve)));
  EXPECT_EQ(calls, 4);
}

TEST(CurveMemo, ParameterSetsMatchAFreshModule) {
  // Setting an envelope through varying and repeated values must leave it
  // as a fresh one set to the final values.
  Envelope e;
  // The last round uses v = 33, giving 33, 34, 64, 35, 36 as in the fresh set below; the doubled
  // 90 and 33 bring in repeated arguments.
  for (float v : {10.0f, 90.0f, 90.0f, 33.0f, 33.0f}) {
    const float p[6] = {v, v + 1, 64, v + 2, v + 3, 100};
    e.set(p);
  }
  Envelope fresh;
  const float p[6] = {33, 34, 64, 35, 36, 100};
  fresh.set(p);
  EXPECT_EQ(e.attackStep, fresh.attackStep);
  EXPECT_EQ(e.decayFactor, fresh.decayFactor);
  EXPECT_EQ(e.sustainFactor, fresh.sustainFactor);
  EXPECT_EQ(e.releaseFactor, fresh.releaseFactor);
}
