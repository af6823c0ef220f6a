// The capture tool's command line: what it accepts and the reasons it gives
// for what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/capture_options.h"

namespace {

bool parse(std::vector<const char*> args, CaptureOptions* o, std::string* error) {
  args.insert(args.begin(), "vantobel-capture");
  return parseCaptureOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(CaptureOptions, DefaultsToTheWholeShowAtSixtyFps) {
  CaptureOptions o;
  std::string error;
  ASSERT_TRUE(parse({"-o", "show.mp4"}, &o, &error)) << error;
  EXPECT_EQ(o.from, 0.0);
  EXPECT_EQ(o.to, 156.0);
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.jobs, 1);
}

TEST(CaptureOptions, ReadsStillTimesAndSpans) {
  CaptureOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--png", "dir", "--at", "45.5,0,156", "--fps", "30"}, &o, &error)) << error;
  EXPECT_EQ(o.at, (std::vector<double>{45.5, 0.0, 156.0}));
  EXPECT_EQ(o.fps, 30);
  CaptureOptions span;
  ASSERT_TRUE(parse({"-o", "x.mkv", "--from", "2", "--to", "3", "--crf", "0", "--jobs", "4"}, &span,
                    &error))
      << error;
  EXPECT_EQ(span.from, 2.0);
  EXPECT_EQ(span.to, 3.0);
  EXPECT_EQ(span.crf, 0);
  EXPECT_EQ(span.jobs, 4);
}

TEST(CaptureOptions, RefusesWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {{"-o", "x.mkv", "--from", "-1"}, "cannot be negative"},
      {{"-o", "x.mkv", "--to", "156.5"}, "the show ends at 156"},
      {{"-o", "x.mkv", "--from", "5", "--to", "3"}, "is not before --to"},
      {{"-o", "x.mkv", "--from", "3", "--to", "3"}, "is not before --to"},
      {{"--png", "d", "--at", "1,-2"}, "cannot be negative"},
      {{"--png", "d", "--at", "1,,2"}, "wants a time"},
      {{"-o", "x.mkv", "--from", "abc"}, "wants a time"},
      {{"-o", "x.mkv", "--from", "nan"}, "wants a time"},
      {{"-o", "x.avi"}, "must end in .mp4 or .mkv"},
      {{"-o", "x.mkv", "--at", "2"}, "needs --png"},
      {{"--png", "d", "--at", "2", "--from", "1"}, "do not go together"},
      {{"-o", "x.mkv", "--png", "d"}, "do not go together"},
      {{}, "nothing to write"},
      {{"-o", "x.mkv", "--fps", "0"}, "--fps wants a whole number"},
      {{"-o", "x.mkv", "--crf", "52"}, "--crf wants a whole number"},
      {{"-o", "x.mkv", "--jobs", "2x"}, "--jobs wants a whole number"},
      {{"-o"}, "needs a value"},
      {{"-o", "x.mkv", "--speed", "2"}, "unknown option"},
  };
  for (const Case& c : cases) {
    CaptureOptions o;
    std::string error;
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_FALSE(parse(c.args, &o, &error)) << line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << line << "-> " << error;
  }
}

}  // namespace
