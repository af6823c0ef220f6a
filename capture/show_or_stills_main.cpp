// The show's entry on Windows, where vantobel-capture is not built: the
// show itself, or with --png DIR the lockstep stills vantobel-capture draws,
// so that a Windows build can be compared picture for picture with another:
//
//   vantobel [--window] [--start T]
//   vantobel --png DIR (--at T1,T2,... | [--from S] [--to S]) [--fps N]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "capture/capture_options.h"
#include "capture/capture_output.h"
#include "capture/capture_plan.h"
#include "capture/capture_progress.h"
#include "capture/lockstep_capture.h"
#include "frame/show_entry.h"
#include "frame/show_options.h"

namespace {

namespace fs = std::filesystem;

const char kStillsUsage[] =
    "       vantobel --png DIR (--at T1,T2,... | [--from S] [--to S]) [--fps N]\n"
    "  draws the show's frames at those show times, frame-exact, as DIR/tSSS.mmm.png\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "vantobel: %s\n", message.c_str());
  return 1;
}

// Each still is written under a side name and renamed when complete, so an
// interrupted run never leaves a picture that looks finished.
class StillFolder : public FrameSink {
 public:
  StillFolder(std::string dir, int fps) : dir_(std::move(dir)), fps_(fps) {}

  bool write(const CapturedFrame& f) override {
    const fs::path path = fs::path(dir_) / stillName(f.frame, fps_);
    const fs::path side = fs::path(path).concat(".part");
    std::error_code code;
    if (fs::exists(path, code) && !fs::is_regular_file(path, code)) {
      error_ = path.string() + ": not a regular file";
      return false;
    }
    if (!writePng(side.string().c_str(), *f.image)) {
      fs::remove(side, code);
      error_ = "cannot write " + path.string();
      return false;
    }
    fs::rename(side, path, code);
    if (code) {
      fs::remove(side, code);
      error_ = "cannot replace " + path.string() + ": " + code.message();
      return false;
    }
    return true;
  }

  bool finish() override { return true; }

 private:
  std::string dir_;
  int fps_;
};

int drawStills(const CaptureOptions& o) {
  if (!o.video.empty() || o.jobs > 1)
    return fail("this build draws stills only (--png DIR), in one process");
  const CapturePlan plan = planCapture(o);
  if (plan.frames.empty()) return fail("the span holds no frame");
  std::error_code code;
  fs::create_directories(o.pngDir, code);
  if (!fs::is_directory(o.pngDir, code)) return fail("--png " + o.pngDir + ": not a folder");
  StillFolder sink(o.pngDir, o.fps);
  CaptureProgress progress(static_cast<uint32_t>(plan.frames.size()));
  CaptureTimes times;
  std::string error;
  const int captured = captureInThisProcess(plan, sink, &progress, &times, &error);
  if (captured == 1) return 1;
  if (captured != 0) return fail(error);
  progress.finish();
  return 0;
}

bool asksForStills(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--png") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (asksForStills(argc, argv)) {
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc, argv, &options, &error)) {
      std::fprintf(stderr, "vantobel: %s\nusage: vantobel --png DIR ...\n%s", error.c_str(),
                   kStillsUsage);
      return 2;
    }
    return drawStills(options);
  }
  ShowOptions options;
  std::string error;
  if (!parseShowOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vantobel: %s\n%s%s", error.c_str(), kShowUsage, kStillsUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kShowUsage, stdout);
    std::fputs(kStillsUsage, stdout);
    return 0;
  }
  return runShow(platformFrameHost(), options);
}
