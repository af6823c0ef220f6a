// vantobel-speak as a user runs it: what it refuses, and that a text with
// nothing to say stays silent rather than being scaled up to full level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/tools/tool_commands.h"

namespace {

using toolcmd::exitCode;
using toolcmd::run;

const std::string kTool = VANTOBEL_SPEAK_PATH;

TEST(VantobelSpeak, RefusesBadNumbersAndUnwritableOutputs) {
  struct Case {
    std::string args;
    int code;
    const char* message;
  };
  for (const Case& c :
       {Case{"aa --note abc -o x.wav", 2, "--note wants a whole number from 0 to 127, not \"abc\""},
        Case{"aa --note 45x -o x.wav", 2, "not \"45x\""},
        Case{"aa --note 128 -o x.wav", 2, "not \"128\""},
        Case{"aa -o .", 1, "vantobel-speak: cannot write .: Is a directory"}}) {
    const std::string command = "cd " + testing::TempDir() + " && " + kTool + " " + c.args;
    const std::string out = run(command);
    EXPECT_EQ(exitCode(command), c.code) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
  }
}

TEST(VantobelSpeak, ATextOfMarkersOnlyStaysSilent) {
  if (exitCode("sox --version") != 0) GTEST_SKIP() << "sox is not installed";
  const std::string wav = testing::TempDir() + "vantobel_speak_markers.wav";
  ASSERT_EQ(exitCode(kTool + " '!_' -o " + wav), 0);
  EXPECT_NE(run("sox " + wav + " -n stat").find("Maximum amplitude:     0.000000"),
            std::string::npos);
  // Speech still reaches the usual level.
  ASSERT_EQ(exitCode(kTool + " '!3aa_' -o " + wav), 0);
  const std::string stats = run("sox " + wav + " -n stats");
  const size_t at = stats.find("Pk lev dB");
  ASSERT_NE(at, std::string::npos) << stats;
  EXPECT_NEAR(std::atof(stats.c_str() + at + 9), -3.0, 0.1) << stats;
}

}  // namespace
