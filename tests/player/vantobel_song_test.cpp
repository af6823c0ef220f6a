// vantobel-song as a user runs it: the WAV it writes is checked with sox
// (format, length, level, clipping) and its levels CSV by shape.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Standard error is merged into the result so that callers can search error messages too. The exit
// status is dropped, and a shell that cannot be started gives an empty string.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// Gives -1 when the command was ended by a signal, so a crash cannot pass for one of the tool's
// own exit codes.
int exitCode(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// atof skips the blanks after the key and stops at the next gap, so it takes the first column,
// which sox uses for the overall figure. A missing key gives -1e9, which fails the RMS check.
double statValue(const std::string& stats, const std::string& key) {
  size_t at = stats.find(key);
  if (at == std::string::npos) return -1e9;
  return std::atof(stats.c_str() + at + key.size());
}

const std::string kTool = VANTOBEL_SONG_PATH;

TEST(VantobelSong, WritesA44kStereo16BitWavThatIsMusicWithoutClipping) {
  if (exitCode("sox --version") != 0) GTEST_SKIP() << "sox is not installed";
  const std::string wav = testing::TempDir() + "vantobel_song_test.wav";
  const std::string csv = testing::TempDir() + "vantobel_song_test.csv";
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
  // Starts at -1 so that the header line brings it to 0 and only data rows count.
  int rows = -1;
  size_t fields = 0;
  while (std::getline(in, line)) {
    ++rows;
    fields = std::count(line.begin(), line.end(), ',') + 1;
  }
  EXPECT_EQ(rows, 720);
  // The frame number, the time and 34 levels make 36 fields. The value checked is that of the last
  // line read.
  EXPECT_EQ(fields, 36u);
}

TEST(VantobelSong, WithoutALengthItStopsAfterTheScoreAndItsTail) {
  const std::string wav = testing::TempDir() + "vantobel_song_full.wav";
  ASSERT_EQ(exitCode(kTool + " -o " + wav), 0);
  std::string samples = run("soxi -s " + wav);
  // If soxi is missing, run() returns the shell's complaint, which does not start with a digit.
  // The tool's own exit code has been checked by then, so that part holds without sox.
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
  // Code 2 stands for a command line the tool cannot accept, code 1 for a file it cannot read or
  // write.
  for (const Case& c : {Case{"", 2, "no output file"}, Case{"-o", 2, "needs a file name"},
                        Case{"-o x.wav --seconds -3", 2, "positive number"},
                        Case{"-o x.wav --seconds abc", 2, "positive number"},
                        Case{"-o x.wav --bogus", 2, "unknown option"},
                        Case{"-o /nonexistent-dir/x.wav --seconds 1", 1, "cannot write"},
                        Case{"/nonexistent-song.bin -o x.wav", 1, "cannot read"}}) {
    // The tool runs twice per case because run() keeps only the text and exitCode() only the
    // status. The cd keeps a relative x.wav inside the temporary folder; kTool must therefore not
    // be a path relative to the starting folder.
    std::string out = run("cd " + testing::TempDir() + " && " + kTool + " " + c.args);
    EXPECT_EQ(exitCode("cd " + testing::TempDir() + " && " + kTool + " " + c.args), c.code)
        << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
  }
}

}  // namespace
