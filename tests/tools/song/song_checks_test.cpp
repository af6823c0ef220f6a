// The composer's checks: the trigger windows and the harmony report, first
// on small fixtures that show the faults they exist for, then on the
// show's own score as the build ships it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scenes/music_cues.h"
#include "sound/score/score_reader.h"
#include "sound/synth/patch_layout.h"
#include "tools/blob_writer.h"
#include "tools/song/chord_report.h"
#include "tools/song/trigger_check.h"

namespace {

using triggers::Kind;
using triggers::LevelRow;
using triggers::Side;

// 60 rows a second from `from` to `to`, every level 0.
std::vector<LevelRow> silence(double from, double to) {
  std::vector<LevelRow> rows;
  for (int frame = static_cast<int>(from * 60); frame < to * 60; ++frame) {
    LevelRow row{};
    row.time = frame / 60.0;
    rows.push_back(row);
  }
  return rows;
}

// A hit on one side: the level jumps to `peak` and decays as the meter
// does (0.9999 a sample, 735 samples a frame).
void hit(std::vector<LevelRow>& rows, double at, int channel, bool left, float peak) {
  float level = peak;
  for (LevelRow& row : rows) {
    if (row.time < at) continue;
    float& v = left ? row.left[channel] : row.right[channel];
    v = std::max(v, level);
    level *= 0.929f;  // 0.9999^735
  }
}

const triggers::Window kSplashes = {
    "splashes", Kind::Hits, {{5, Side::Left}, {6, Side::Right}}, 2, 10.0, 14.0, 2.0, 0, 0, 4};
const triggers::Window kPulses = {
    "pulses", Kind::Pulses, {{5, Side::Both}}, 1, 10.0, 14.0, 2.0, 0, 0, 1};

TEST(TriggerCheck, HitsCountOnEachSideAndMustFallBack) {
  std::vector<LevelRow> rows = silence(9, 15);
  for (double t : {10.2, 11.0, 11.8}) hit(rows, t, 5, true, 3.0f);
  hit(rows, 12.5, 6, false, 3.0f);
  hit(rows, 12.5, 6, true, 3.0f);  // the left side of 6 is not read
  triggers::Result r = triggers::checkWindow(kSplashes, rows);
  EXPECT_TRUE(r.fires) << r.why;
  EXPECT_EQ(r.hits, 4);
  // A level that never falls below the threshold keeps the effect on.
  hit(rows, 13.0, 5, true, 40.0f);
  r = triggers::checkWindow(kSplashes, rows);
  EXPECT_FALSE(r.fires);
  EXPECT_NE(r.why.find("fall back"), std::string::npos);
}

TEST(TriggerCheck, PulsesIgnoreHitsInsideTheirDeadTime) {
  std::vector<LevelRow> rows = silence(9, 15);
  for (double t : {10.2, 10.6, 11.0, 12.0}) hit(rows, t, 5, true, 2.6f);  // left alone is enough
  triggers::Result r = triggers::checkWindow(kPulses, rows);
  ASSERT_EQ(r.hits, 3);  // 10.6 falls 0.4 s after the pulse of 10.2
  EXPECT_NEAR(r.times[1], 11.0, 0.02);
}

TEST(TriggerCheck, LettersMustMoveWithoutStayingOpen) {
  const triggers::Window letters = {
      "letters", Kind::Letters, {{1, Side::Both}}, 1, 10.0, 14.0, 1.0, 8.5, 0, 0};
  struct Case {
    float level;
    bool fires;
  };
  for (Case c : {Case{0.3f, false}, Case{2.0f, true}, Case{12.0f, false}}) {
    std::vector<LevelRow> rows = silence(9, 15);
    for (LevelRow& row : rows) row.left[1] = row.right[1] = c.level / 2;
    EXPECT_EQ(triggers::checkWindow(letters, rows).fires, c.fires) << c.level;
  }
}

// The letters see the level through their smoothing follower: a short
// spike does not open THE, a swell does; WALRUS must fall shut now and then.
TEST(TriggerCheck, LettersBreatheWithTheirFollower) {
  cues::Cue the = cues::kTheLetters;
  the.from = 10, the.to = 14;
  struct Case {
    double swell;  // seconds at level 6 from 11 s, the rest at 2
    bool fires;
  };
  for (Case c : {Case{1.0 / 60, false}, Case{0.5, true}}) {
    std::vector<LevelRow> rows = silence(9, 15);
    for (LevelRow& row : rows)
      row.left[1] = row.right[1] = row.time >= 11 && row.time < 11 + c.swell ? 3.0f : 1.0f;
    const triggers::Result r = triggers::checkWindow(the, rows);
    EXPECT_EQ(r.fires, c.fires) << c.swell << ": " << r.why << " seen " << r.peakSeen;
  }
  cues::Cue walrus = cues::kWalrusLetters;
  walrus.from = 10, walrus.to = 20;
  std::vector<LevelRow> rows = silence(9, 21);
  for (LevelRow& row : rows) row.left[0] = row.right[0] = 0.5f;
  EXPECT_FALSE(triggers::checkWindow(walrus, rows).fires);
  for (LevelRow& row : rows)
    if (std::fmod(row.time, 2.5) < 0.1) row.left[0] = row.right[0] = 0;  // a rest every 2.5 s
  const triggers::Result r = triggers::checkWindow(walrus, rows);
  EXPECT_TRUE(r.fires) << r.why;
  EXPECT_LT(r.longestShut, 2.6);
}

// The spin pulses must come on the accented notes and leave the level
// below the threshold most of the time.
TEST(TriggerCheck, SpinPulsesComeOnAccentsAndLeaveRoom) {
  cues::Cue spin = cues::kSpinPulses;
  spin.from = 10, spin.to = 14;
  const std::vector<double> accents = {10.2, 11.2, 12.2, 13.2};
  std::vector<LevelRow> rows = silence(9, 15);
  for (double t : accents) hit(rows, t, 6, false, 2.0f);
  triggers::Result r = triggers::checkWindow(spin, rows, accents);
  EXPECT_TRUE(r.fires) << r.why;
  EXPECT_EQ(r.offAccent, 0);
  hit(rows, 12.7, 6, false, 2.0f);  // a pulse between the accents
  r = triggers::checkWindow(spin, rows, {10.2, 11.2, 13.2});
  EXPECT_FALSE(r.fires);
  EXPECT_GT(r.offAccent, 0);
  for (LevelRow& row : rows) row.right[6] = std::max(row.right[6], 1.5f);  // never falls back
  r = triggers::checkWindow(spin, rows, accents);
  EXPECT_FALSE(r.fires);
  EXPECT_GT(r.activeShare, 0.35);
}

TEST(TriggerCheck, LevelsCsvNeedsItsFields) {
  std::vector<LevelRow> rows;
  std::string error;
  std::string header = "frame,time\n";
  std::string good = "3,0.05";
  for (int i = 0; i < 34; ++i) good += i == 10 ? ",1.5" : ",0";
  ASSERT_TRUE(triggers::readLevels(header + good + "\n", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].time, 0.05);
  EXPECT_FLOAT_EQ(rows[0].left[5], 1.5f);
  EXPECT_FALSE(triggers::readLevels(header + "3,0.05,1,2\n", &rows, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
}

score::Score readOrFail(const std::string& body) {
  score::Score song;
  std::string error;
  EXPECT_TRUE(score::readScore("patch p\nend\n" + body, "test.song", &song, &error)) << error;
  return song;
}

TEST(ChordReport, FindsChannelsOnAnotherChordAndSemitoneRubs) {
  bool pitched[16];
  for (bool& p : pitched) p = true;
  pitched[9] = false;
  struct Case {
    const char* notes;  // channel 1's notes in bar 1, over an F major pad on channel 0
    const char* chord;
    size_t rubs, strays;
  };
  for (Case c : {
           Case{"note 1:1:0 F2 1:0:0 100\n", "F", 0, 0},
           // a passing tone of half a beat is melody, not a clash
           Case{"note 1:1:0 C5 0:64 100\nnote 1:1:64 D5 0:63 100\nnote 1:2:0 A4 3:0 100\n", "F", 0,
                0},
           // a bass a chord out of step: G major against F
           Case{"note 1:1:0 G2 1:0:0 100\nnote 1:1:0 B2 1:0:0 100\nnote 1:1:0 D3 1:0:0 100\n", "",
                1, 1},
           // short notes add up: three sixteenths of B flat against the pad's A
           Case{"note 1:1:0 Bb4 0:32 100\nnote 1:2:0 Bb4 0:32 100\nnote 1:3:0 Bb4 0:32 100\n", "F",
                1, 0},
       }) {
    score::Score song = readOrFail(
        std::string("channel 0\n  note 1:1:0 F4 1:0:0 100\n  note 1:1:0 A4 1:0:0 100\n"
                    "  note 1:1:0 C5 1:0:0 100\nend\nchannel 9\n  note 1:1:0 C#5 1:0:0 100\nend\n"
                    "channel 1\n") +
        c.notes + "end\n");
    std::vector<score::BarHarmony> bars = score::analyseHarmony(song, pitched);
    ASSERT_FALSE(bars.empty());
    if (*c.chord) {
      EXPECT_EQ(bars[0].chord, c.chord) << c.notes;
    }
    EXPECT_EQ(bars[0].clashes.size(), c.rubs) << c.notes;
    EXPECT_EQ(bars[0].strays.size(), c.strays) << c.notes;
  }
}

int exitCode(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output->append(buffer, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShippedSong, MeetsEveryTriggerWindowOfThePicture) {
  const std::string wav = testing::TempDir() + "song_checks.wav";
  const std::string csv = testing::TempDir() + "song_checks.csv";
  std::string out;
  ASSERT_EQ(exitCode(std::string(VANTOBEL_SONG_PATH) + " -o " + wav + " --levels " + csv, &out), 0)
      << out;
  out.clear();
  EXPECT_EQ(exitCode(std::string(SONG_TRIGGERS_PATH) + " " + csv + " " + SHIPPED_SCORE, &out), 0)
      << out;
  std::remove(wav.c_str());
  std::remove(csv.c_str());
}

// Kick and congas are tuned: only the noise channels (hats, snare, risers,
// crash) stay out of the harmony.
TEST(ShippedSong, EveryChannelPlaysTheBarsChord) {
  std::string out;
  EXPECT_EQ(exitCode(std::string(SONG_CHORDS_PATH) + " " + SHIPPED_SCORE +
                         " --unpitched 4,5,9,14 --check",
                     &out),
            0)
      << out;
}

// The spoken name over the music, from a solo of the voice and a render of
// everything else (up to the end of the title part), and the chord changes
// heard in a stem of the pitched channels.
class ShippedMix : public testing::Test {
 protected:
  static std::string render(const std::string& name, const char* only, const char* seconds) {
    const std::string wav = testing::TempDir() + name;
    std::string out;
    EXPECT_EQ(exitCode(std::string(VANTOBEL_SONG_PATH) + " " + SHIPPED_SCORE + " -o " + wav +
                           " --only " + only + (*seconds ? " --seconds " : "") + seconds,
                       &out),
              0)
        << out;
    return wav;
  }
};

TEST_F(ShippedMix, TheNameStandsOverTheMusicOnTheBeat) {
  const std::string solo = render("shipped_mix_voice.wav", "15", "101");
  const std::string music =
      render("shipped_mix_music.wav", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14", "101");
  std::string out;
  EXPECT_EQ(
      exitCode(std::string(SONG_VOICE_PATH) + " " + music + " " + solo + " " + SHIPPED_SCORE, &out),
      0)
      << out;
  std::remove(solo.c_str());
  std::remove(music.c_str());
}

TEST_F(ShippedMix, ChordChangesCarryNoOldChordIntoTheirFirstBeat) {
  const std::string stem = render("shipped_mix_pitched.wav", "0,1,2,3,6,7,8,10,11,12,13", "");
  std::string out;
  EXPECT_EQ(exitCode(std::string(SONG_CHANGES_PATH) + " " + stem + " " + SHIPPED_SCORE +
                         " --unpitched 4,5,9,14",
                     &out),
            0)
      << out;
  std::remove(stem.c_str());
}

// One chord ringing over a change smears that change alone: the check fails
// on it although the median change is clean, and passes once the ring stops
// with its note.
TEST(SongChanges, OneSmearedChangeFailsTheCheck) {
  struct Case {
    int release;
    int exit;
    const char* marks;
  };
  for (Case c : {Case{120, 1, "SMEAR bar   2"}, Case{20, 0, "0 smeared"}}) {
    const std::string score = testing::TempDir() + "smear.song";
    const std::string wav = testing::TempDir() + "smear.wav";
    std::string text =
        "tempo 1:1:0 120\n"
        "patch short\n  polyphony 8\n  osc1.mode 3\n  osc1.volume 100\n  osc2.mode 1\n"
        "  osc2.color 127\n  osc2.volume 40\n  env1.sustain 127\n  env1.release 20\n"
        "  route controller7 +63 env1.amplify\nend\n"
        "patch ring from short\n  env1.release " +
        std::to_string(c.release) + "\nend\nchannel 0\n  program 1:1:0 short\n";
    for (int bar = 1; bar <= 4; ++bar) {  // C, F#, C, F#
      for (const char* note : bar % 2 ? std::vector<const char*>{"C5", "E5", "G5"}
                                      : std::vector<const char*>{"F#5", "A#5", "C#6"})
        text += "  note " + std::to_string(bar) + ":1:0 " + note + " 1:0:0 100\n";
    }
    text +=
        "end\nchannel 1\n  program 1:1:0 ring\n  note 1:1:0 C4 1:0:0 100\n"
        "  note 1:1:0 G4 1:0:0 100\nend\n";
    FILE* f = std::fopen(score.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::string out;
    ASSERT_EQ(exitCode(std::string(VANTOBEL_SONG_PATH) + " " + score + " -o " + wav, &out), 0)
        << out;
    out.clear();
    EXPECT_EQ(exitCode(std::string(SONG_CHANGES_PATH) + " " + wav + " " + score, &out), c.exit)
        << out;
    EXPECT_NE(out.find(c.marks), std::string::npos) << out;
    std::remove(score.c_str());
    std::remove(wav.c_str());
  }
}

// The show seeds the sample-and-hold LFO from the cycle counter, the
// offline renderers do not: a patch using it would make them differ.
TEST(ShippedSong, NoPatchDependsOnTheLfoSeed) {
  std::vector<unsigned char> text;
  ASSERT_TRUE(readWholeFile(SHIPPED_SCORE, text));
  score::Score song;
  std::string error;
  ASSERT_TRUE(score::readScore(std::string(text.begin(), text.end()), "shipped", &song, &error))
      << error;
  const std::vector<uint8_t> table = song.patches.bytes();
  auto u32 = [&](size_t at) {
    return uint32_t(table[at]) | uint32_t(table[at + 1]) << 8 | uint32_t(table[at + 2]) << 16 |
           uint32_t(table[at + 3]) << 24;
  };
  const int lfoModes[2] = {patch::kLfo1 + patch::kLfoMode, patch::kLfo2 + patch::kLfoMode};
  const uint32_t programs = u32(0) / 4;
  for (uint32_t p = 0; p < programs; ++p) {
    const uint8_t* record = table.data() + u32(4 * p);
    for (int mode : lfoModes) {
      EXPECT_NE(record[mode], 4) << "program " << p;
      for (int r = 0; r < record[patch::kModCountOffset]; ++r) {
        EXPECT_NE(record[patch::kRoutesOffset + 3 * r + 2], mode)
            << "program " << p << " route " << r;
      }
    }
  }
}

}  // namespace
