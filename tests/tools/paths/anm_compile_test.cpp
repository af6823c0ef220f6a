// The camera-path compiler as the build runs it: a readable path in, the
// `.anm` file out, and a path the show could not evaluate refused with its
// file and line and no file written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/tools/tool_commands.h"

namespace {

const std::string kTool = ANM_COMPILE_PATH;

class AnmCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/anm_compile_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override { toolcmd::run("rm -rf '" + dir_ + "'"); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  std::string dir_;
};

TEST_F(AnmCompile, WritesThreeChannelsOfTheKeys) {
  const std::string in = write("ok.txt", "# time x y z\n0 1 2 3\n1 4 5 6\n");
  const std::string out = dir_ + "/ok.anm";
  EXPECT_EQ(toolcmd::exitCode(kTool + " " + in + " " + out), 0);
  std::ifstream f(out, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(f.tellg()), 12 + 24 * 2);
}

TEST_F(AnmCompile, RefusesValuesWhoseCurveWouldOverflowWithFileAndLine) {
  const std::string in =
      write("far.txt", "# time x y z\n0 0 0 0\n1 -2e38 0 0\n2 2e38 0 0\n3 0 0 0\n");
  const std::string out = dir_ + "/far.anm";
  const std::string said = toolcmd::run(kTool + " " + in + " " + out);
  EXPECT_NE(said.find(in + ":4: the x value lies too far from its neighbours"), std::string::npos)
      << said;
  EXPECT_NE(toolcmd::exitCode(kTool + " " + in + " " + out), 0);
  EXPECT_FALSE(exists(out));
}

}  // namespace
