// The show's command line: the options people use and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/show_options.h"

namespace {

// Each test hands a braced argument list to a helper that puts a program name in front, because
// the parser takes an argc and argv pair as main gets it. The tests then check either the options
// filled in or the text of the error.
bool parse(std::vector<const char*> args, ShowOptions* o, std::string* error) {
  args.insert(args.begin(), "vantobel");
  return parseShowOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(ShowOptions, NoneMeansFullScreenFromTheStart) {
  ShowOptions o;
  std::string error;
  ASSERT_TRUE(parse({}, &o, &error));
  EXPECT_FALSE(o.window);
  EXPECT_EQ(o.start, 0.0);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.frameRate);
}

TEST(ShowOptions, WindowStartFrameRateAndHelp) {
  ShowOptions o;
  std::string error;
  ASSERT_TRUE(
      parse({"--start", "45.5", "--frame-rate", "--window", "--data", "/src/vantobel", "--help"},
            &o, &error))
      << error;
  EXPECT_EQ(o.dataDir, "/src/vantobel");
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.start, 45.5);
  EXPECT_TRUE(o.frameRate);
  EXPECT_TRUE(o.help);
}

TEST(ShowOptions, RefusesWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  // 156.1 lies just past the upper limit, and 1s shows that a number with letters after it is
  // refused, not read as 1. An empty folder name gets the same reason as a missing one.
  const Case cases[] = {
      {{"--start"}, "needs a time"},
      {{"--start", "-1"}, "from 0 to 156"},
      {{"--start", "156.1"}, "from 0 to 156"},
      {{"--start", "1s"}, "from 0 to 156"},
      {{"--fullscreen"}, "unknown option"},
      {{"--data"}, "holding data/ and shaders/"},
      {{"--data", ""}, "holding data/ and shaders/"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier case's error text cannot satisfy the search.
    ShowOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, &o, &error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
