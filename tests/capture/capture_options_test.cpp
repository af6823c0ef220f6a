// The capture tool's command line: what it accepts and the reasons it gives
// for what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/capture_options.h"

namespace {

// Command lines are put through the parser as a program would receive them, and the tests then
// look at the filled options or at the text of the refusal. The helper supplies the program's
// name, so the tests list only the arguments after it. The choice of container, the default number
// of workers and the memory estimates are checked by calling their functions directly, without a
// command line.
bool parse(std::vector<const char*> args, CaptureOptions* o, std::string* error) {
  // The vector is a copy, so the insertion leaves the caller's table alone. No null pointer
  // follows the last argument as it would in main: the count alone marks the end.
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
  EXPECT_EQ(o.jobs, 0);  // not given: defaultJobs decides
  // A value outside the accepted range, so that "not given" stays distinct from an explicit --crf
  // 0.
  EXPECT_EQ(o.crf, -1) << "the encoder's own default";
}

TEST(CaptureOptions, TheFileNameChoosesTheContainer) {
  // The second path has a dot in its folder name, which must not be taken for the start of the
  // ending.
  const struct {
    const char* path;
    VideoContainer container;
  } names[] = {{"show.mp4", VideoContainer::Mp4},
               {"a.b/show.mkv", VideoContainer::Mkv},
               {"show.webm", VideoContainer::WebM}};
  for (const auto& n : names) {
    VideoContainer c = VideoContainer::Mkv;
    EXPECT_TRUE(videoContainerFor(n.path, &c)) << n.path;
    EXPECT_EQ(c, n.container) << n.path;
  }
  CaptureOptions o;
  std::string error;
  // 63 is accepted here though H.264 stops at 51: the upper limit depends on the container.
  EXPECT_TRUE(parse({"-o", "x.webm", "--crf", "63"}, &o, &error)) << error;
}

TEST(CaptureOptions, DefaultJobsFollowTheCoresTheRunsAndTheMemory) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  PictureSize sd, hd, uhd;
  hd.width = 1920;
  hd.height = 1080;
  uhd.width = 3840;
  uhd.height = 2160;
  struct Case {
    unsigned cores;
    size_t frames;
    uint64_t memory;
    PictureSize picture;
    int jobs;
  };
  // The frames are dealt out in runs of 30, so 61 frames make runs of 30, 30 and 1 and a fourth
  // worker would have nothing to do. A memory of 0 sets no limit, and a core count of 0 still
  // gives one worker.
  const Case cases[] = {
      {16, 9360, 0, sd, 16},  // the whole show: one worker per core
      {15, 9360, 0, sd, 15},
      {2, 9360, 0, sd, 2},
      {16, 1, 0, sd, 1},    // one still: one process with every core
      {16, 61, 0, sd, 3},   // three runs of 30 frames
      {0, 9360, 0, sd, 1},  // the core count unknown
      {200, 9360, 0, sd, kMaxCaptureJobs},
      {15, 9360, 23 * kGiB, sd, 15},  // this size fits many times over
      {15, 9360, 23 * kGiB, hd, 15},
      {15, 9360, 23 * kGiB, uhd, 5},  // 1.2 GB each plus 30 pictures of 33 MB
      {15, 9360, 4 * kGiB, uhd, 1},   // never none
  };
  for (const Case& c : cases)
    EXPECT_EQ(defaultJobs(c.cores, c.frames, 30, c.memory, c.picture), c.jobs)
        << c.cores << " cores, " << c.frames << " frames, " << c.memory / kGiB << " GiB, "
        << c.picture.width;
}

TEST(CaptureOptions, WorkersNeedMoreMemoryForLargerPictures) {
  PictureSize small, large;
  large.width = 3840;
  large.height = 2160;
  EXPECT_LT(workerPeakBytes(small), uint64_t{300} << 20) << "about 290 MB measured";
  EXPECT_GT(workerPeakBytes(large), uint64_t{1160} << 20) << "about 1.2 GB measured";
  // Four bytes for each pixel: 33,177,600 bytes, the 33 MB of the table above. The first factor is
  // 64 bits wide, so the product is too.
  EXPECT_EQ(pictureBytes(large), uint64_t{3840} * 2160 * 4);
}

TEST(CaptureOptions, ReadsStillTimesAndSpans) {
  CaptureOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--png", "dir", "--at", "45.5,0,156", "--fps", "30"}, &o, &error)) << error;
  // The times keep the order they were typed in; sorting them is left to planCapture. 156, the
  // very end of the show, is a valid still time.
  EXPECT_EQ(o.at, (std::vector<double>{45.5, 0.0, 156.0}));
  EXPECT_EQ(o.fps, 30);
  // A new object for each command line, so that the size checked below is the default and not a
  // value left by an earlier parse.
  CaptureOptions span;
  ASSERT_TRUE(parse({"-o", "x.mkv", "--from", "2", "--to", "3", "--crf", "0", "--jobs", "4"}, &span,
                    &error))
      << error;
  EXPECT_EQ(span.from, 2.0);
  EXPECT_EQ(span.to, 3.0);
  EXPECT_EQ(span.crf, 0);
  EXPECT_EQ(span.jobs, 4);
  EXPECT_EQ(span.size.width, 800) << "the default picture";
  EXPECT_EQ(span.size.height, 450);
  CaptureOptions sized;
  ASSERT_TRUE(parse({"-o", "x.webm", "--size", "3840x2160"}, &sized, &error)) << error;
  EXPECT_EQ(sized.size.width, 3840);
  EXPECT_EQ(sized.size.height, 2160);
  CaptureOptions odd;
  // 656 is 41 times 16 and 369 is 41 times 9, so the shape is exactly 16:9 with an odd height. The
  // same size is refused for a video in the table of refusals.
  ASSERT_TRUE(parse({"--png", "d", "--at", "1", "--size", "656x369"}, &odd, &error)) << error;
  EXPECT_EQ(odd.size.height, 369) << "stills take an odd height";
}

TEST(CaptureOptions, RefusesWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;  // part of the message
  };
  // A --crf of 64 is beyond every container's range, while 52 is wrong only for H.264. It is tried
  // both before and after -o, because the limit is known only once the file name has been read.
  // "nan" needs a refusal of its own: common number parsers accept it, and it compares false with
  // any bound. 1920x1200 fails on shape, as 1920 wide calls for 1080, and 7680x4320 has the right
  // shape but is too large.
  const Case cases[] = {
      {{"-o", "x.mkv", "--from", "-1"}, "cannot be negative"},
      {{"-o", "x.mkv", "--to", "156.5"}, "the show ends at 156"},
      {{"-o", "x.mkv", "--from", "5", "--to", "3"}, "is not before --to"},
      {{"-o", "x.mkv", "--from", "3", "--to", "3"}, "is not before --to"},
      {{"--png", "d", "--at", "1,-2"}, "cannot be negative"},
      {{"--png", "d", "--at", "1,,2"}, "wants a time"},
      {{"-o", "x.mkv", "--from", "abc"}, "wants a time"},
      {{"-o", "x.mkv", "--from", "nan"}, "wants a time"},
      {{"-o", "x.avi"}, "must end in .mp4, .mkv or .webm"},
      {{"-o", ".webm"}, "must end in .mp4, .mkv or .webm"},
      {{"-o", "x.mkv", "--at", "2"}, "needs --png"},
      {{"--png", "d", "--at", "2", "--from", "1"}, "do not go together"},
      {{"-o", "x.mkv", "--png", "d"}, "do not go together"},
      {{}, "nothing to write"},
      {{"-o", "x.mkv", "--fps", "0"}, "--fps wants a whole number"},
      {{"-o", "x.mkv", "--crf", "52"}, "--crf 52: H.264 (.mp4, .mkv) takes 0 to 51"},
      {{"--crf", "52", "-o", "x.mp4"}, "--crf 52: H.264 (.mp4, .mkv) takes 0 to 51"},
      {{"-o", "x.webm", "--crf", "64"}, "--crf wants a whole number from 0 to 63"},
      {{"-o", "x.mkv", "--jobs", "2x"}, "--jobs wants a whole number"},
      {{"-o"}, "needs a value"},
      {{"-o", "x.mkv", "--speed", "2"}, "unknown option"},
      {{"-o", "x.mkv", "--size", "1920x1200"}, "--size 1920x1200: the picture is 16:9"},
      {{"-o", "x.mkv", "--size", "7680x4320"}, "to 3840x2160"},
      {{"-o", "x.mp4", "--size", "656x369"}, "a video needs an even height"},
      {{"-o", "x.mkv", "--size"}, "needs a value"},
  };
  for (const Case& c : cases) {
    CaptureOptions o;
    std::string error;
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_FALSE(parse(c.args, &o, &error)) << line;
    // Only a part of the message is matched, so the wording around it can change without touching
    // the table.
    EXPECT_NE(error.find(c.reason), std::string::npos) << line << "-> " << error;
  }
}

}  // namespace
