// The voice engine through its byte interface: allocation, note-off, program
// changes, controllers, modulation order, frame slicing and the level pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sound/synth/synth_test_util.h"

using patch::PatchBuilder;
using synthtest::TestSynth;

namespace {

std::vector<int> voicesOf(const Synth& s, int channel) {
  std::vector<int> v;
  for (int i = 0; i < Synth::kVoiceCount; ++i) {
    if (s.voiceChannel(i) == channel) v.push_back(i);
  }
  return v;
}

TEST(Engine, NoteOffClosesOnlyTheLowerOfTwoEqualNotes) {
  TestSynth t;
  t.start({synthtest::organ(1)});
  t.events({0x90, 60, 100, 60, 100});  // running status
  ASSERT_EQ(voicesOf(*t.synth, 0), (std::vector<int>{0, 1}));
  t.events({0x80, 60, 0});
  EXPECT_EQ(t.synth->voice(0).gate, 0);
  EXPECT_EQ(t.synth->voice(1).gate, 1);
}

TEST(Engine, PolyphonyOneReusesTheChannelsVoice) {
  TestSynth t;
  t.start({synthtest::organ(1).polyphony(1)});
  t.events({0x90, 60, 100});
  t.render(256);
  t.events({0x90, 64, 100});
  EXPECT_EQ(voicesOf(*t.synth, 0), (std::vector<int>{0}));
  EXPECT_EQ(t.synth->voice(0).note, 64);
  EXPECT_EQ(t.synth->voice(0).gate, 1);
}

TEST(Engine, AtFullPolyphonyAReleasedVoiceGoesFirst) {
  TestSynth t;
  t.start({synthtest::organ(1).polyphony(2)});
  t.events({0x90, 60, 100, 62, 100, 0x80, 62, 0});
  t.events({0x90, 64, 100});
  EXPECT_EQ(t.synth->voice(0).note, 60);
  EXPECT_EQ(t.synth->voice(1).note, 64);
  t.events({0x90, 65, 100});  // both sounding: the oldest (voice 0) goes
  EXPECT_EQ(t.synth->voice(0).note, 65);
  EXPECT_EQ(t.synth->voice(1).note, 64);
}

TEST(Engine, WithNoFreeVoiceTheOldestReleasedVoiceOfAnyChannelIsTaken) {
  TestSynth t;
  t.start({synthtest::organ(1).polyphony(100), synthtest::organ(1).polyphony(4)});
  std::vector<uint8_t> notes = {0x90};
  for (int i = 0; i < 64; ++i) notes.push_back(uint8_t(20 + i)), notes.push_back(100);
  t.events(notes);
  EXPECT_EQ(voicesOf(*t.synth, 0).size(), 64u);
  t.events({0x80, 50, 0, 40, 0});  // voices 30 and 20 released, 20 is older
  t.events({0xC1, 1, 0x91, 90, 100});
  EXPECT_EQ(t.synth->voiceChannel(20), 1);
  EXPECT_EQ(t.synth->voice(20).note, 90);
  t.events({0x91, 91, 100});
  EXPECT_EQ(t.synth->voiceChannel(30), 1);
  t.events({0x91, 92, 100});  // nothing released: the oldest overall, voice 0
  EXPECT_EQ(t.synth->voiceChannel(0), 1);
}

TEST(Engine, PolyphonyZeroIgnoresTheNote) {
  TestSynth t;
  t.start({synthtest::organ(1).polyphony(0)});
  t.events({0x90, 60, 100});
  EXPECT_TRUE(voicesOf(*t.synth, 0).empty());
}

TEST(Engine, ProgramChangeStopsVoicesAndClearsControllersOneToSix) {
  TestSynth t;
  t.start({synthtest::organ(1), synthtest::organ(2)});
  t.events({0xB0, 3, 50, 7, 90, 0x90, 60, 100});
  t.render(128);
  t.events({0xC0, 0});  // same program: voices stay, controllers clear
  EXPECT_EQ(voicesOf(*t.synth, 0).size(), 1u);
  EXPECT_EQ(t.synth->controller(0, 3), 0);
  EXPECT_EQ(t.synth->controller(0, 7), 90);
  t.events({0xB0, 3, 50, 0xC0, 1});
  EXPECT_TRUE(voicesOf(*t.synth, 0).empty());
  EXPECT_EQ(t.synth->controller(0, 3), 0);
  EXPECT_EQ(t.synth->controller(0, 7), 90);
  EXPECT_EQ(t.synth->controller(0, 0), 1);
}

TEST(Engine, ControllersFreeOrReleaseTheChannel) {
  TestSynth t;
  t.start({synthtest::organ(1)});
  t.events({0x90, 60, 100, 62, 100, 0x91, 60, 100});
  t.events({0xB0, 123, 0});
  EXPECT_EQ(t.synth->voice(0).gate, 0);
  EXPECT_EQ(t.synth->voice(1).gate, 0);
  EXPECT_EQ(voicesOf(*t.synth, 0).size(), 2u);  // releasing, still owned
  t.events({0xB0, 120, 0});
  EXPECT_TRUE(voicesOf(*t.synth, 0).empty());
  EXPECT_EQ(t.synth->voiceChannel(2), 1);  // other channels keep theirs
}

TEST(Engine, VelocityZeroNoteOnIsANoteOff) {
  TestSynth a, b;
  a.start({synthtest::organ(1)});
  b.start({synthtest::organ(1)});
  a.events({0x90, 60, 100});
  b.events({0x90, 60, 100});
  a.render(1000), b.render(1000);
  a.events({0x90, 60, 0});
  b.events({0x80, 60, 64});
  EXPECT_EQ(a.synth->voice(0).gate, 0);
  EXPECT_EQ(a.render(20000), b.render(20000));
}

TEST(Engine, PitchBendAndOtherIgnoredEventsChangeNothing) {
  TestSynth a, b;
  a.start({synthtest::organ(2)});
  b.start({synthtest::organ(2)});
  a.events({0x90, 60, 100});
  b.events({0x90, 60, 100, 0xE0, 0, 100, 0xA0, 60, 1, 0xD0, 5, 0xB0, 0, 5, 121, 0, 0xF8});
  EXPECT_EQ(a.render(3000), b.render(3000));
}

TEST(Engine, RoutesAddAndClampAfterEachRoute) {
  PatchBuilder p = synthtest::organ(1);
  p.set("filter1.cutoff", 100);
  // velocity 127 × −1 drives the cutoff below 0; controller 1 (64) × 0.5 adds 32.
  p.route("velocity", 0, "filter1.cutoff");
  p.route("controller1", 96, "filter1.cutoff");
  // Two positive routes on one destination add up.
  p.set("osc1.detune", 10);
  p.route("controller2", 96, "osc1.detune");
  p.route("controller2", 96, "osc1.detune");
  TestSynth t;
  t.start({p});
  t.events({0xB0, 1, 64, 2, 20, 0x90, 60, 127});
  t.render(128);
  EXPECT_EQ(t.synth->voiceParams(0)[patch::kFilter1 + patch::kFilterCutoff], 32.0f);
  EXPECT_EQ(t.synth->voiceParams(0)[patch::kOsc1 + patch::kOscDetune], 30.0f);
}

TEST(Engine, KeyboardSourceFollowsTheNote) {
  PatchBuilder p = synthtest::organ(1);
  p.set("osc2.color", 0).route("keyboard", 96, "osc2.color");  // 2·(n − 48)·0.5
  TestSynth t;
  t.start({p});
  t.events({0x90, 70, 100});
  t.render(128);
  EXPECT_EQ(t.synth->voiceParams(0)[patch::kOsc2 + patch::kOscColor], 22.0f);
}

TEST(Engine, SustainZeroFreesTheVoiceWithTheGateOpen) {
  PatchBuilder p = synthtest::organ(1);
  p.set("env1.sustain", 0).set("env1.decay", 30);
  TestSynth t;
  t.start({p});
  t.events({0x90, 60, 100});
  t.render(128 * 2000);
  EXPECT_EQ(t.synth->voiceChannel(0), -1);
  EXPECT_EQ(t.synth->voice(0).gate, 1);
}

// A voice taken over while it still sounds, held or in its release, goes
// on from where its signal was: the largest step between two samples around
// the new note stays within what the low sine itself moves (a cleared DC
// blocker state would jump by its last output).
TEST(Engine, AVoiceTakenOverWhileSoundingContinuesSmoothly) {
  struct Case {
    const char* what;
    bool released;
  };
  for (Case c : {Case{"held", false}, Case{"in its release", true}}) {
    PatchBuilder p = synthtest::organ(3).polyphony(1);
    p.set("env1.release", 100);
    TestSynth t;
    t.start({p});
    t.events({0x90, 33, 120});  // 27.5 Hz: the DC blocker lags it far behind
    std::vector<float> before = synthtest::leftOf(t.render(128 * 40));
    if (c.released) {
      t.events({0x80, 33, 0});
      std::vector<float> tail = synthtest::leftOf(t.render(128 * 3));
      before.insert(before.end(), tail.begin(), tail.end());
    }
    t.events({0x90, 36, 120});  // a little higher, its phase going on
    const std::vector<float> after = synthtest::leftOf(t.render(128 * 4));
    double steady = 0;
    for (size_t i = before.size() - 1000; i + 1 < before.size(); ++i)
      steady = std::max(steady, double(std::fabs(before[i + 1] - before[i])));
    double atNote = std::fabs(after[0] - before.back());
    for (size_t i = 0; i + 1 < after.size(); ++i)
      atNote = std::max(atNote, double(std::fabs(after[i + 1] - after[i])));
    ASSERT_GT(steady, 0) << c.what;
    EXPECT_LT(atNote, 2 * steady) << c.what;  // a cleared blocker steps 50 to 200 times that
  }
}

TEST(Engine, RequestsOfAnyLengthGiveTheSameSamples) {
  PatchBuilder p = synthtest::organ(1, 30);
  p.set("osc2.mode", 4).set("osc2.volume", 30).set("filter1.mode", 1).set("filter1.cutoff", 90);
  p.route("lfo1", 100, "filter1.cutoff").set("lfo1.rate", 90).set("lfo1.amplify", 40);
  TestSynth whole, sliced;
  whole.start({p});
  sliced.start({p});
  whole.events({0x90, 48, 100, 55, 90});
  sliced.events({0x90, 48, 100, 55, 90});
  std::vector<float> a = whole.render(5000);
  std::vector<float> b;
  const int pieces[] = {1, 127, 128, 129, 300, 7, 64, 2000};
  int done = 0;
  for (int i = 0; done < 5000; ++i) {
    const int n = std::min(pieces[i % 8], 5000 - done);
    std::vector<float> part = sliced.render(n);
    b.insert(b.end(), part.begin(), part.end());
    done += n;
  }
  EXPECT_EQ(a, b);

  // Split output buffers carry the same samples as the interleaved one.
  TestSynth split;
  split.start({p});
  split.events({0x90, 48, 100, 55, 90});
  std::vector<float> left(5000), right(5000);
  split.synth->render(left.data(), 5000, right.data(), false);
  EXPECT_EQ(left, synthtest::leftOf(a));
  EXPECT_EQ(right, synthtest::rightOf(a));
  split.synth->render(left.data(), 10, right.data(), true);  // mix adds
}

TEST(Engine, LevelPairsChannelsThenMasterThenZero) {
  TestSynth t;
  t.start({synthtest::organ(3)});
  t.events({0x92, 60, 100});
  std::vector<float> out = t.render(4410);
  float l, r;
  t.synth->getChannelLevels(2, &l, &r);
  EXPECT_GT(l, 0.3f);
  EXPECT_FLOAT_EQ(l, r);  // centred
  t.synth->getChannelLevels(0, &l, &r);
  EXPECT_EQ(l, 0.0f);
  t.synth->getChannelLevels(Synth::kMasterLevels, &l, &r);
  // The master meter follows the output peak with its slow decay.
  EXPECT_NEAR(l, synthtest::peak(synthtest::leftOf(out), 4000), 0.02);
  EXPECT_GT(l, 0.1f);
  for (int index : {17, 31, -1}) {
    t.synth->getChannelLevels(index, &l, &r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
  }
}

TEST(Engine, ControllerSevenSetsTheChannelLevelThroughItsRoute) {
  PatchBuilder p = synthtest::organ(3);
  p.set("channel.volume", 0).route("controller7", 128, "channel.volume");
  TestSynth t;
  t.start({p});
  t.events({0x90, 60, 100});
  const double full = synthtest::rms(t.render(8820), 8000);
  EXPECT_GT(full, 0.1);
  t.events({0xB0, 7, 32});
  t.render(256);
  const double quarter = synthtest::rms(t.render(8820), 8000);
  EXPECT_NEAR(quarter / full, 32.0 / 127.0, 0.01);
}

TEST(Engine, ResetStatusStartsOver) {
  TestSynth t;
  t.start({synthtest::organ(1)});
  t.events({0x90, 60, 100, 0xFF, 61});  // the data byte after the reset has no status
  EXPECT_TRUE(voicesOf(*t.synth, 0).empty());
  EXPECT_EQ(t.synth->controller(0, 7), 127);
}

uint32_t countingSeed(void* context) {
  return ++*static_cast<uint32_t*>(context);
}

TEST(Engine, InjectedSeedsReachTheSampleAndHoldLfo) {
  PatchBuilder p = synthtest::organ(3);
  p.set("lfo1.mode", 4).set("lfo1.rate", 120).set("lfo1.amplify", 100);
  p.route("lfo1", 127, "osc1.transpose");
  auto renderWith = [&](uint32_t start) {
    TestSynth t;
    uint32_t counter = start;
    t.synth->setSeedSource(countingSeed, &counter);
    t.start({p});
    t.events({0x90, 60, 100});
    return t.render(20000);
  };
  EXPECT_EQ(renderWith(5), renderWith(5));
  EXPECT_NE(renderWith(5), renderWith(900));
}

}  // namespace

namespace {

TEST(Engine, AuxBusCarriesALowerChannelIntoAnAuxOscillator) {
  PatchBuilder sender = synthtest::organ(3);
  sender.set("channel.auxA.send", 127).set("channel.volume", 0);  // heard only through the bus
  PatchBuilder receiver = synthtest::organ(6);                    // osc1 reads aux bus A
  TestSynth t;
  t.start({sender, receiver});
  t.events({0xC1, 1, 0x91, 60, 100});
  const double alone = synthtest::rms(t.render(4410));
  t.events({0x90, 72, 100});
  t.render(4410);
  const std::vector<float> both = t.render(8192);
  EXPECT_LT(alone, 1e-3);
  EXPECT_GT(synthtest::rms(both), 0.05);
  // What sounds is the sender's pitch (note 72, 261.6 Hz).
  EXPECT_GT(synthtest::toneAmplitude(synthtest::leftOf(both), 261.6256), 0.05);
}

}  // namespace

// The lowest and highest pitches the bytes can ask for, in every oscillator
// mode: note, voice and oscillator transpose and detune all at an end. At
// the lowest the phase step falls below the float phase's resolution; a
// division by that step once made a NaN that silenced every bus for good,
// so a second channel playing an ordinary note must still be heard.
TEST(Engine, LowestAndHighestPitchesOfEveryModeStayFinite) {
  for (int mode = synth::kOscOff; mode <= synth::kOscAuxB; ++mode) {
    for (const int end : {0, 127}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " end " << end);
      PatchBuilder extreme = synthtest::organ(mode, end);
      extreme.set("transpose", end).set("osc1.transpose", end).set("osc1.detune", end);
      synthtest::TestSynth t;
      t.start({extreme, synthtest::organ(synth::kOscSine)});
      t.events({0x90, uint8_t(end), 127, 0xC1, 1, 0x91, 69, 100});
      // Long enough for the lowest step to cross its first wrap.
      const std::vector<float> out = t.render(44100);
      for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
      EXPECT_GT(synthtest::toneAmplitude(synthtest::leftOf(out), 440.0 / 2), 0.05);
    }
  }
}
