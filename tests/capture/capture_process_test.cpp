// vantobel-capture as a user runs it, on the test run's X display: the 3 s
// MKV check, seeking, identical files across runs and worker counts (in
// every format) and whatever was drawn before, the web formats' layout and
// tags, the same boxes at any frame rate, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kCapture = VANTOBEL_CAPTURE_BINARY;
const std::string kSong = VANTOBEL_SONG_BINARY;

struct Result {
  int exitCode = -1;
  std::string stderrText;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test runs as a process of its own, next to the others.
std::string scratch() {
  return testing::TempDir() + "capture-process-" + std::to_string(getpid());
}

// A shell command; its standard error is kept.
Result run(const std::string& command) {
  const std::string err = scratch() + ".stderr";
  Result r;
  const int status = std::system((command + " 2>" + err).c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.stderrText = readFile(err);
  return r;
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

// Files in a folder other than . and ..
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  std::string text = output("ls -A " + dir);
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    names.push_back(text.substr(start, nl - start));
  return names;
}

// PSNR in dB of one still against another, from ffmpeg's psnr filter; 0
// when ffmpeg cannot compare them.
double psnr(const std::string& a, const std::string& b) {
  const std::string text =
      output("ffmpeg -v info -nostats -i " + a + " -i " + b + " -lavfi psnr -f null - 2>&1");
  const size_t at = text.find("average:");
  if (at == std::string::npos) return 0;
  return std::strtod(text.c_str() + at + 8, nullptr);  // "inf" for equal pictures
}

// PSNR in dB of `big` box-filtered down to `small`'s size against `small`.
double psnrScaledDown(const std::string& big, const std::string& small, int width, int height) {
  const std::string scale = "[0]scale=" + std::to_string(width) + ":" + std::to_string(height) +
                            ":flags=area[down];[down][1]psnr";
  const std::string text = output("ffmpeg -v info -nostats -i " + big + " -i " + small +
                                  " -lavfi \"" + scale + "\" -f null - 2>&1");
  const size_t at = text.find("average:");
  if (at == std::string::npos) return 0;
  return std::strtod(text.c_str() + at + 8, nullptr);
}

// "1600x900" for a picture or a video's first video stream.
std::string probedSize(const std::string& path) {
  std::string text = output(
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 " +
      path);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Stills and worker comparisons run at a low rate: the frames and their
// history are the show's all the same, and llvmpipe is slow.
const char kStillRate[] = " --fps 10";

class CaptureProcess : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch();
    std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str());
  }
  void TearDown() override {
    std::system(("chmod -R u+w " + dir_ + "; rm -rf " + dir_ + " " + dir_ + ".stderr").c_str());
  }

  static std::string capture(const std::string& args) { return kCapture + " " + args; }

  std::string dir_;
};

TEST_F(CaptureProcess, ThreeSecondMkvHoldsTheSoundtrackSampleForSample) {
  const std::string mkv = dir_ + "/ref.mkv";
  const Result r = run(capture("-o " + mkv + " --from 0 --to 3"));
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string probe = output(
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames,sample_rate,"
      "channels -of compact=p=0:nk=0 " +
      mkv);
  EXPECT_NE(probe.find("codec_name=h264|width=800|height=450|pix_fmt=yuv420p|r_frame_rate=60/1"),
            std::string::npos)
      << probe;
  EXPECT_NE(probe.find("nb_read_frames=180\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=flac|sample_rate=44100|channels=2"), std::string::npos) << probe;
  EXPECT_EQ(std::count(probe.begin(), probe.end(), '\n'), 2) << "two streams: " << probe;

  const std::string wav = dir_ + "/song.wav", raw = dir_ + "/decoded.raw";
  ASSERT_EQ(run(kSong + " -o " + wav + " --seconds 3").exitCode, 0);
  ASSERT_EQ(run("ffmpeg -v error -y -i " + mkv + " -map 0:a -f s16le " + raw).exitCode, 0);
  const std::string song = readFile(wav).substr(44);  // after the WAV header
  const std::string decoded = readFile(raw);
  EXPECT_EQ(decoded.size(), 3u * 44100 * 4);
  EXPECT_TRUE(decoded == song) << "the decoded FLAC differs from vantobel-song --seconds 3";
}

// Where a file's index sits: the names of an MP4's top-level boxes in order.
std::vector<std::string> mp4Boxes(const std::string& file) {
  std::vector<std::string> names;
  for (size_t at = 0; at + 8 <= file.size();) {
    const auto byte = [&](size_t i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(file[i]));
    };
    const uint32_t size = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    names.push_back(file.substr(at + 4, 4));
    if (size < 8) break;
    at += size;
  }
  return names;
}

// Matroska's element ids, as they stand in the file.
const std::string kCuesId("\x1c\x53\xbb\x6b", 4);
const std::string kClusterId("\x1f\x43\xb6\x75", 4);

// The file as a browser and a video site see it: its streams, its tags, its
// index ahead of the media, and a decoder that finds nothing wrong.
void expectWellFormed(const std::string& path, const char* streams) {
  SCOPED_TRACE(path);
  EXPECT_EQ(output("ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate "
                   "-of csv=p=0 " +
                   path),
            streams);
  const std::string tags = output(
      "ffprobe -v error -show_entries format_tags=title,encoder -of default=nw=1:nk=1 " + path);
  EXPECT_NE(tags.find("Vantobel\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("vantobel-capture (Lavf"), std::string::npos) << tags;
  EXPECT_EQ(output("ffmpeg -v error -i " + path + " -f null - 2>&1"), "");
  const std::string file = readFile(path);
  if (path.substr(path.size() - 4) == ".mp4") {
    const std::vector<std::string> boxes = mp4Boxes(file);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    EXPECT_TRUE(moov < mdat && mdat != boxes.end()) << "the index (moov) is not ahead of the media";
  } else {
    EXPECT_LT(file.find(kCuesId), file.find(kClusterId)) << "the cues are not ahead of the media";
  }
}

TEST_F(CaptureProcess, EveryFormatGivesTheSameFileForAnyWorkerCount) {
  const std::string span = std::string(" --from 1 --to 4") + kStillRate;
  const struct {
    const char* name;
    std::vector<const char*> jobs;
  } runs[] = {{"x.mkv", {"1", "1", "2", "3"}}, {"x.webm", {"1", "2"}}, {"x.mp4", {"1"}}};
  for (const auto& format : runs) {
    const std::string path = dir_ + "/" + format.name;
    std::string first;
    for (const char* jobs : format.jobs) {
      const Result r = run(capture("-o " + path + span + " --jobs " + jobs));
      ASSERT_EQ(r.exitCode, 0) << r.stderrText;
      const std::string file = readFile(path);
      if (first.empty()) first = file;
      EXPECT_TRUE(file == first) << format.name << " --jobs " << jobs
                                 << " differs from the first capture";
    }
  }
  expectWellFormed(dir_ + "/x.mp4", "h264,800,450\naac,44100\n");
  expectWellFormed(dir_ + "/x.webm", "vp9,800,450\nopus,48000\n");
  // Every picture lasts its frame, the last one too: the span's 3 s.
  EXPECT_EQ(output("ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 " +
                   dir_ + "/x.mp4"),
            "3.000000\n");
  EXPECT_EQ(
      output("ffprobe -v error -show_entries format_tags=title -of csv=p=0 " + dir_ + "/x.mkv"),
      "Vantobel\n");
}

// The still at 2.5 s is the same picture whether every frame before it was
// drawn, none was, or the capture started later; and with workers too.
TEST_F(CaptureProcess, SeekingGivesTheSamePicture) {
  const std::string seek = dir_ + "/seek", all = dir_ + "/all", late = dir_ + "/late",
                    jobs = dir_ + "/jobs";
  ASSERT_EQ(run(capture("--png " + seek + " --at 2.5,1" + kStillRate)).exitCode, 0);
  ASSERT_EQ(run(capture("--png " + all + " --from 0 --to 3" + kStillRate)).exitCode, 0);
  ASSERT_EQ(run(capture("--png " + late + " --from 2 --to 2.6" + kStillRate)).exitCode, 0);
  ASSERT_EQ(run(capture("--png " + jobs + " --from 0 --to 3 --jobs 3" + kStillRate)).exitCode, 0);
  EXPECT_EQ(listing(all).size(), 30u);
  EXPECT_EQ(listing(seek), (std::vector<std::string>{"t001.000.png", "t002.500.png"}));
  const std::string still = readFile(seek + "/t002.500.png");
  ASSERT_FALSE(still.empty());
  EXPECT_TRUE(readFile(all + "/t002.500.png") == still);
  EXPECT_TRUE(readFile(late + "/t002.500.png") == still);
  EXPECT_TRUE(readFile(seek + "/t001.000.png") == readFile(all + "/t001.000.png"));
  for (const std::string& name : listing(all))
    EXPECT_TRUE(readFile(jobs + "/" + name) == readFile(all + "/" + name)) << name;
}

// A still is the same picture whatever the process drew before it. The
// darkening specks at 54.267 s once came out one level apart in a pixel
// when the quarter second before them had been drawn (as a worker whose run
// starts at 54 s draws it) and when it had not: captures with different
// worker counts differed there. At the show's own rate, side by side.
TEST_F(CaptureProcess, StillDoesNotDependOnTheFramesDrawnBeforeIt) {
  const std::string alone = dir_ + "/alone", after = dir_ + "/after";
  const Result r = run("{ " + capture("--png " + alone + " --at 54.267") + " & " +
                       capture("--png " + after + " --from 54 --to 54.27 --jobs 1") + " & wait; }");
  const std::string still = readFile(alone + "/t054.267.png");
  ASSERT_FALSE(still.empty()) << r.stderrText;
  ASSERT_EQ(listing(after).size(), 17u) << r.stderrText;
  EXPECT_TRUE(readFile(after + "/t054.267.png") == still);
}

// The boxes keep the music's time however slowly the frames come: at 30 and
// 15 fps the stills at 52 s (the boxes leaving the floor for the tori) and
// 58 s (spinning on them) show them where 60 fps does.
TEST_F(CaptureProcess, BoxesKeepTheShowsTimeAtAnyFrameRate) {
  // The three captures side by side: each runs the show from its start.
  std::string all;
  for (const char* fps : {"60", "30", "15"})
    all += capture("--png " + dir_ + "/" + fps + " --at 52,58 --fps " + fps) + " & ";
  const Result r = run("{ " + all + "wait; }");
  for (const char* still : {"/t052.000.png", "/t058.000.png"}) {
    ASSERT_FALSE(readFile(dir_ + "/60" + still).empty()) << r.stderrText;
    for (const char* fps : {"30", "15"})
      EXPECT_GE(psnr(dir_ + "/60" + still, dir_ + "/" + fps + still), 25.0)
          << fps << " fps, " << still << r.stderrText;
  }
}

// A 1600 x 900 still is the 800 x 450 one with twice the pixels: box-filtered
// down to 800 x 450 it matches the native still, at moments with letters,
// boxes, the floor's shadows, a ribbon with glowing letters (the bloom) and
// the tori. The figures are printed.
TEST_F(CaptureProcess, ALargerPictureIsTheSamePictureSharper) {
  const char kTimes[] = " --at 30,46,55";
  const Result r =
      run("{ " + capture("--png " + dir_ + "/800" + kTimes + kStillRate) + " & " +
          capture("--png " + dir_ + "/1600 --size 1600x900" + kTimes + kStillRate) + " & wait; }");
  for (const char* still : {"/t030.000.png", "/t046.000.png", "/t055.000.png"}) {
    const std::string small = dir_ + "/800" + still, big = dir_ + "/1600" + still;
    ASSERT_EQ(probedSize(big), "1600x900") << r.stderrText;
    ASSERT_EQ(probedSize(small), "800x450") << r.stderrText;
    const double db = psnrScaledDown(big, small, 800, 450);
    std::printf("%s: 1600x900 scaled down against 800x450: PSNR %.2f dB\n", still + 1, db);
    EXPECT_GE(db, 30.0) << still;
  }
}

TEST_F(CaptureProcess, VideosAreTheSizeAsked) {
  const std::string mp4 = dir_ + "/small.mp4";
  const Result r = run(capture("-o " + mp4 + " --size 640x360 --from 0 --to 0.1"));
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(probedSize(mp4), "640x360");
}

// Each refusal: exit 1, a clear message, the existing thing untouched and
// no side file left behind.
TEST_F(CaptureProcess, RefusesToReplaceAnythingButARegularFile) {
  const std::string d = dir_ + "/refuse";
  ASSERT_EQ(std::system(("mkdir -p " + d + "/folder.mkv " + d + "/locked && mkfifo " + d +
                         "/fifo.mkv && echo keep > " + d + "/target && ln -s target " + d +
                         "/link.mkv && chmod 500 " + d + "/locked")
                            .c_str()),
            0);
  struct Case {
    std::string out;
    const char* reason;
  };
  std::vector<Case> cases = {
      {d + "/fifo.mkv", "it is a fifo"},
      {d + "/link.mkv", "it is a symbolic link"},
      {d + "/folder.mkv", "it is a folder"},
      {d + "/missing/x.mkv", "cannot write"},
  };
  // (root writes into a read-only folder anyway)
  if (geteuid() != 0) cases.push_back({d + "/locked/x.mkv", "cannot write"});
  for (const Case& c : cases) {
    const Result r = run(capture("-o " + c.out + " --from 0 --to 0.1"));
    EXPECT_EQ(r.exitCode, 1) << c.out;
    EXPECT_NE(r.stderrText.find(c.reason), std::string::npos) << c.out << ": " << r.stderrText;
  }
  EXPECT_EQ(readFile(d + "/target"), "keep\n");
  EXPECT_EQ(listing(d).size(), 5u) << "no side file left: " << output("ls -A " + d);
  const Result link = run(capture("--png " + d + "/link.mkv --at 0"));
  EXPECT_EQ(link.exitCode, 1);
  EXPECT_NE(link.stderrText.find("not a folder"), std::string::npos) << link.stderrText;
  // Only root can make a device node; the null device under a video's name.
  if (geteuid() == 0 && std::system(("mknod " + d + "/device.mkv c 1 3").c_str()) == 0) {
    const Result device = run(capture("-o " + d + "/device.mkv --from 0 --to 0.1"));
    EXPECT_EQ(device.exitCode, 1);
    EXPECT_NE(device.stderrText.find("it is a device"), std::string::npos) << device.stderrText;
  }
}

TEST_F(CaptureProcess, BadTimesAndNoDisplayAreSaidClearly) {
  struct Case {
    std::string args;
    int exitCode;
    const char* reason;
  };
  const std::string out = " -o " + dir_ + "/never.mkv";
  const Case cases[] = {
      {out + " --from -1", 2, "cannot be negative"},
      {out + " --from 3 --to 2", 2, "is not before --to"},
      {out + " --to 157", 2, "the show ends at 156"},
      {out + " --from 1.001 --to 1.01", 1, "holds no frame"},
  };
  for (const Case& c : cases) {
    const Result r = run(capture(c.args));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_NE(r.stderrText.find(c.reason), std::string::npos) << c.args << ": " << r.stderrText;
  }
  const Result headless = run("env -u DISPLAY " + capture(out));
  EXPECT_EQ(headless.exitCode, 1);
  EXPECT_NE(headless.stderrText.find("no X display"), std::string::npos) << headless.stderrText;
  // A display that does not answer: the show's own start-up message, and no
  // box that would wait for a click.
  const Result unreachable = run("DISPLAY=:9876 timeout 60 " + capture(out));
  EXPECT_EQ(unreachable.exitCode, 1) << unreachable.stderrText;
  struct stat st;
  EXPECT_NE(stat((dir_ + "/never.mkv").c_str(), &st), 0);
}

}  // namespace
