// vantobel-song as a user runs it: the WAV it writes is checked with sox
// (format, length, level, clipping) and its levels CSV by shape.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sound/player/song_bytes.h"
#include "tests/tools/tool_commands.h"

namespace {

using toolcmd::exitCode;
using toolcmd::run;

double statValue(const std::string& stats, const std::string& key) {
  size_t at = stats.find(key);
  if (at == std::string::npos) return -1e9;
  return std::atof(stats.c_str() + at + key.size());
}

const std::string kTool = VANTOBEL_SONG_PATH;

// A folder of this process's own: the same tests may run from several build
// trees at once, and their fixed file names must not meet.
const std::string& tempDir() {
  static const std::string dir = [] {
    std::string d = testing::TempDir() + "vantobel_song_test." + std::to_string(getpid()) + "/";
    mkdir(d.c_str(), 0700);
    return d;
  }();
  return dir;
}

TEST(VantobelSong, WritesA44kStereo16BitWavThatIsMusicWithoutClipping) {
  if (exitCode("sox --version") != 0) GTEST_SKIP() << "sox is not installed";
  const std::string wav = tempDir() + "vantobel_song_test.wav";
  const std::string csv = tempDir() + "vantobel_song_test.csv";
  ASSERT_EQ(exitCode(kTool + " -o " + wav + " --seconds 12 --levels " + csv), 0);
  EXPECT_EQ(run("soxi -r " + wav), "44100\n");
  EXPECT_EQ(run("soxi -c " + wav), "2\n");
  EXPECT_EQ(run("soxi -b " + wav), "16\n");
  EXPECT_EQ(run("soxi -s " + wav), std::to_string(12 * 44100) + "\n");
  std::string stats = run("sox " + wav + " -n stats");
  double peakDb = statValue(stats, "Pk lev dB");
  double rmsDb = statValue(stats, "RMS lev dB");
  EXPECT_LT(peakDb, -0.1) << stats;  // 32600 is -0.04 dB: reaching it means clipping
  EXPECT_GT(rmsDb, -35.0) << stats;
  // 12 s at 60 fps: a header and 720 rows of frame, time and 34 levels.
  std::ifstream in(csv);
  std::string line;
  int rows = -1;
  size_t fields = 0;
  while (std::getline(in, line)) {
    ++rows;
    fields = std::count(line.begin(), line.end(), ',') + 1;
  }
  EXPECT_EQ(rows, 720);
  EXPECT_EQ(fields, 36u);
}

TEST(VantobelSong, WithoutALengthItStopsAfterTheScoreAndItsTail) {
  const std::string wav = tempDir() + "vantobel_song_full.wav";
  ASSERT_EQ(exitCode(kTool + " -o " + wav), 0);
  std::string samples = run("soxi -s " + wav);
  if (samples.empty() || !isdigit(samples[0])) GTEST_SKIP() << "soxi is not installed";
  double seconds = std::atof(samples.c_str()) / 44100.0;
  // The show's song runs 156 s; its reverb tail may ring a few seconds on.
  EXPECT_GT(seconds, 150.0);
  EXPECT_LT(seconds, 165.0);
}

TEST(VantobelSong, BadArgumentsAndUnwritableFilesFailClearly) {
  struct Case {
    std::string args;
    int code;
    const char* message;
  };
  for (const Case& c :
       {Case{"", 2, "no output file"}, Case{"-o", 2, "needs a file name"},
        Case{"-o x.wav --seconds -3", 2, "positive number"},
        Case{"-o x.wav --seconds abc", 2, "positive number"},
        Case{"-o x.wav --bogus", 2, "unknown option"},
        Case{"-o x.wav --seconds 25000", 2, "larger than 4 GiB"},
        Case{"x.song -o x.wav --only 16", 2, "channel numbers 0 to 15"},
        Case{"x.song -o x.wav --only 3,", 2, "channel numbers 0 to 15"},
        Case{"-o x.wav --only 15", 2, "--only needs a score"},
        Case{"-o /nonexistent-dir/x.wav --seconds 1", 1,
             "vantobel-song: cannot write /nonexistent-dir/x.wav: No such file"},
        Case{"-o . --seconds 1", 1, "vantobel-song: cannot write .: Is a directory"},
        Case{"/nonexistent-song.bin -o x.wav", 1,
             "vantobel-song: cannot read /nonexistent-song.bin: No such file"}}) {
    std::string out = run("cd " + tempDir() + " && " + kTool + " " + c.args);
    EXPECT_EQ(exitCode("cd " + tempDir() + " && " + kTool + " " + c.args), c.code) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
  }
  EXPECT_NE(exitCode("test -e " + tempDir() + "x.wav.part"), 0) << "a side file was left";
}

// Outputs that are not regular files are written in place: a pipe gets a
// WAV whose sizes were known up front, and a symbolic link still points at
// its target, which now holds the WAV.
TEST(VantobelSong, WritesToPipesAndThroughLinks) {
  if (exitCode("soxi") == 127) GTEST_SKIP() << "soxi is not installed";
  EXPECT_EQ(run(kTool + " -o /dev/stdout --seconds 1 2>/dev/null | soxi -s -"), "44100\n");
  const std::string dir = tempDir();
  ASSERT_EQ(
      exitCode("cd " + dir + " && rm -f t.wav l.wav && echo old > t.wav && ln -s t.wav l.wav"), 0);
  ASSERT_EQ(exitCode("cd " + dir + " && " + kTool + " -o l.wav --seconds 0.5"), 0);
  EXPECT_EQ(exitCode("test -L " + dir + "l.wav"), 0);
  EXPECT_EQ(run("soxi -s " + dir + "t.wav"), "22050\n");
  // However short the length asked for, a frame is rendered.
  ASSERT_EQ(exitCode("cd " + dir + " && " + kTool + " -o t.wav --seconds 0.000001"), 0);
  EXPECT_EQ(run("soxi -s " + dir + "t.wav"), "1\n");
}

// A damaged song whose last event lies a day away, written for the tool.
std::string writeEndlessSong() {
  SongBytes song;
  song.header(100);
  song.channel({{0, 60, 100}, {0xFFFFFF, 60, 0}});
  for (int c = 1; c < 16; ++c) song.emptyChannel();
  song.tail();
  const std::string path = tempDir() + "endless.bin";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(song.bytes.data()), std::streamsize(song.bytes.size()));
  return path;
}

// --only keeps the listed channels of a score and leaves the others out:
// their meters stay at 0 while the kept channel plays.
TEST(VantobelSong, OnlyRendersTheListedChannels) {
  const std::string dir = tempDir(), song = dir + "vantobel_song_two_parts.song";
  std::ofstream(song) << "patch p\n  osc1.mode 3\n  osc1.volume 100\n  env1.sustain 127\nend\n"
                         "channel 0\n  program 1:1:0 p\n  note 1:1:0 A4 1:0:0 100\nend\n"
                         "channel 1\n  program 1:1:0 p\n  note 1:1:0 C5 1:0:0 100\nend\n";
  const std::string csv = dir + "vantobel_song_two_parts.csv";
  ASSERT_EQ(exitCode(kTool + " " + song + " -o " + dir +
                     "vantobel_song_two_parts.wav --seconds 1 --only 1 " + "--levels " + csv),
            0);
  std::ifstream in(csv);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  std::vector<double> fields;
  std::stringstream cells(last);
  for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(std::atof(cell.c_str()));
  ASSERT_EQ(fields.size(), 36u) << last;
  EXPECT_EQ(fields[2], 0.0);  // channel 0, left
  EXPECT_GT(fields[4], 0.1);  // channel 1, left
  for (const std::string& f : {song, csv, dir + "vantobel_song_two_parts.wav"})
    std::remove(f.c_str());
}

// Such a song renders 20 minutes and says so, rather than filling the disk.
TEST(VantobelSong, ASongThatNeverEndsStopsAfterTwentyMinutes) {
  const std::string song = writeEndlessSong(), wav = tempDir() + "endless.wav";
  const std::string out = run(kTool + " " + song + " -o " + wav);
  EXPECT_NE(out.find("not ended after 20 minutes"), std::string::npos) << out;
  if (exitCode("soxi") != 127) {
    EXPECT_EQ(run("soxi -s " + wav), std::to_string(20 * 60 * 44100) + "\n");
  }
  std::remove(wav.c_str());
}

// A render stopped by a signal leaves neither the WAV nor its side file.
TEST(VantobelSong, AStoppedRenderLeavesNothingBehind) {
  const std::string song = writeEndlessSong(), wav = tempDir() + "stopped.wav";
  for (const char* sig : {"INT", "TERM", "HUP"}) {
    ASSERT_EQ(exitCode(kTool + " " + song + " -o " + wav + " & sleep 0.3; kill -" + sig +
                       " $!; wait $!; test ! -e " + wav + " && test ! -e " + wav + ".part"),
              0)
        << sig;
  }
}

}  // namespace
