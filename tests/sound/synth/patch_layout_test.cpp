// The named patch layout: every name resolves to its own index, and the
// builders emit the byte layout the synth reads.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sound/synth/patch_layout.h"

namespace {

// Each lookup gives one index per name, so expecting index i back for entry i also rules out
// duplicates: two entries sharing a name could not both match. The set makes a repeated voice name
// fail under its own name.
TEST(PatchLayout, NamesAreUniqueAndResolveToTheirIndex) {
  std::set<std::string> seen;
  for (int i = 0; i < patch::kVoiceParamCount; ++i) {
    EXPECT_EQ(patch::findVoiceParam(patch::kVoiceParams[i].name), i);
    EXPECT_TRUE(seen.insert(patch::kVoiceParams[i].name).second) << patch::kVoiceParams[i].name;
  }
  for (int i = 0; i < patch::kChannelParamCount; ++i) {
    EXPECT_EQ(patch::findChannelParam(patch::kChannelParams[i].name), i);
    const std::string destination = std::string("channel.") + patch::kChannelParams[i].name;
    // Modulation destinations number the voice parameters first, 0 to 58, and the channel
    // parameters after them, so "channel." plus the name of entry 5 must give 64.
    EXPECT_EQ(patch::findModDestination(destination.c_str()), 59 + i);
  }
  for (int i = 0; i < patch::kGlobalParamCount; ++i) {
    EXPECT_EQ(patch::findGlobalParam(patch::kGlobalParams[i].name), i);
  }
  EXPECT_EQ(patch::findVoiceParam("nonsense"), -1);
  EXPECT_EQ(patch::findModDestination("channel.nonsense"), -1);
}

TEST(PatchLayout, SpotChecksAgainstTheByteOffsets) {
  struct Case {
    const char* name;
    int index;
  };
  // Literal indices pin the order itself. The loops above would still pass if two table entries
  // swapped places, while stored patch bytes would change meaning.
  const Case voice[] = {
      {"pan", 0},           {"osc1.mode", 2},     {"osc2.color", 12},    {"osc3.volume", 19},
      {"filter2.mode", 23}, {"routing", 26},      {"shaper.param2", 31}, {"env2.amplify", 43},
      {"lfo1.mode", 44},    {"lfo2.amplify", 57}, {"keySync", 58}};
  for (const Case& c : voice) EXPECT_EQ(patch::findVoiceParam(c.name), c.index) << c.name;
  const Case channel[] = {{"volume", 0},           {"delay.send", 6},
                          {"bassBoost", 8},        {"shaper.mode", 9},
                          {"chorus.amount", 13},   {"chorus.stereoPhase", 19},
                          {"compressor.mode", 20}, {"compressor.outputGain", 28}};
  for (const Case& c : channel) EXPECT_EQ(patch::findChannelParam(c.name), c.index) << c.name;
  const Case global[] = {{"reverb.volume", 3},
                         {"delay.amount", 4},
                         {"lowCut", 11},
                         {"highCut", 12},
                         {"compressor.outputGain", 21}};
  for (const Case& c : global) EXPECT_EQ(patch::findGlobalParam(c.name), c.index) << c.name;
  EXPECT_EQ(patch::findModSource("controller7"), 7);
  EXPECT_EQ(patch::findModSource("lfo2"), 11);
  EXPECT_EQ(patch::findModSource("keyboard"), 12);
}

TEST(PatchLayout, PatchAndTableBytes) {
  patch::PatchBuilder p;
  p.set("filter1.cutoff", 90).set("channel.reverb.send", 40).route("lfo1", 100, "channel.volume");
  EXPECT_TRUE(p.valid());
  // Unknown names are recorded rather than written: the first one is kept even though the route's
  // source is unknown too, and the bytes stay those of an untouched builder.
  patch::PatchBuilder bad;
  bad.set("filter9.cutoff", 1).route("lfo9", 100, "pan");
  EXPECT_FALSE(bad.valid());
  EXPECT_STREQ(bad.firstUnknown(), "filter9.cutoff");
  EXPECT_EQ(bad.bytes(), patch::PatchBuilder().bytes());
  p.polyphony(6);
  const std::vector<uint8_t> bytes = p.bytes();
  // 59 voice bytes, 29 channel bytes, the polyphony, the route count and one route of three bytes
  // make 93. A patch without routes takes 90.
  ASSERT_EQ(bytes.size(), 93u);
  EXPECT_EQ(bytes[21], 90);
  EXPECT_EQ(bytes[59 + 5], 40);
  EXPECT_EQ(bytes[88], 6);
  EXPECT_EQ(bytes[89], 1);
  // A route is stored as source, amount, destination; lfo1 is source 10, and channel.volume is
  // destination 59 + 0.
  EXPECT_EQ(bytes[90], 10);
  EXPECT_EQ(bytes[91], 100);
  EXPECT_EQ(bytes[92], 59);

  patch::PatchTableBuilder t;
  EXPECT_EQ(t.add(p), 0);
  EXPECT_EQ(t.add(patch::PatchBuilder()), 1);
  const std::vector<uint8_t> table = t.bytes();
  ASSERT_EQ(table.size(), 8u + 93u + 90u);
  EXPECT_EQ(table[0], 8);  // first record right after two offsets
  // The second offset is 8 + 93 = 101, which fits in its low byte, so the zero after it shows that
  // offsets are stored low byte first.
  EXPECT_EQ(table[4], 8 + 93);
  EXPECT_EQ(table[5], 0);
  EXPECT_EQ(table[8 + 21], 90);

  patch::GlobalsBuilder g;
  EXPECT_TRUE(g.set("reverb.time", 77).valid());
  // A name one letter short must be refused, so a prefix does not count as a match.
  EXPECT_FALSE(patch::GlobalsBuilder().set("reverb.tim", 1).valid());
  EXPECT_EQ(g.bytes().size(), 22u);
  EXPECT_EQ(g.data()[0], 77);
  EXPECT_EQ(g.data()[12], 127);  // high cut open by default
}

}  // namespace
