// vantobel-capture: the show as a video or as stills, frame-exact.
//
// Starts the show as the show starts itself (same order, same seeds), but
// with a hidden window, no sound thread and the synth's seed fixed, then
// drives the show's frame loop in lockstep (see lockstep_capture.h). With
// --jobs N the frames are rendered by N worker processes (capture_workers.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "capture/capture_options.h"
#include "capture/capture_output.h"
#include "capture/capture_plan.h"
#include "capture/capture_progress.h"
#include "capture/capture_workers.h"
#include "capture/lockstep_capture.h"
#include "frame/show_entry.h"
#include "platform/child_process.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "vantobel-capture: %s\n", message.c_str());
  return 1;
}

// The --at times that fall between frames take the nearest frame; say so.
void noteRoundedTimes(const CaptureOptions& o) {
  for (double t : o.at) {
    const uint32_t n = frameAt(t, o.fps);
    const double at = frameTime(n, o.fps);
    if (at - t > 1e-9 || t - at > 1e-9)
      std::fprintf(stderr,
                   "vantobel-capture: %g s lies between frames; writing frame %u (%.3f s)\n", t, n,
                   at);
  }
}

void reportTimes(const CaptureTimes& t, double wall) {
  const double total = t.sound + t.advance + t.draw + t.write;
  if (total <= 0) return;
  std::fprintf(stderr,
               "vantobel-capture: %u frames run, %u drawn, %u written in %.1f s; drawn frames "
               "(passes, updates, read-back) %.0f%%, frames run without drawing %.0f%%, "
               "soundtrack %.0f%%, writing %.0f%%\n",
               t.framesRun, t.framesDrawn, t.framesWritten, wall, 100 * t.draw / total,
               100 * t.advance / total, 100 * t.sound / total, 100 * t.write / total);
}

// One process: the show renders here and the sink writes here. The output
// is opened first, so that a refused file costs no start-up.
int captureHere(const CaptureOptions& o, const CapturePlan& plan) {
  std::string error;
  std::unique_ptr<FrameSink> sink = openCaptureSink(o, &error);
  if (!sink) return fail(error);
  CaptureProgress progress(static_cast<uint32_t>(plan.frames.size()));
  CaptureTimes times;
  const int captured = captureInThisProcess(plan, *sink, &progress, &times, &error);
  if (captured == 1) return 1;
  bool ok = captured == 0;
  if (ok && !sink->finish()) {
    error = sink->error();
    ok = false;
  }
  if (!ok) return fail(error);
  progress.finish();
  reportTimes(times, progress.elapsedSeconds());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kCaptureUsage, stdout);
      return 0;
    }
  CaptureOptions options;
  std::string error;
  if (!parseCaptureOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vantobel-capture: %s\n%s", error.c_str(), kCaptureUsage);
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    return fail(
        "no X display (DISPLAY is not set); run it under Xvfb, for example\n"
        "  xvfb-run -a -s \"-screen 0 800x600x24\" vantobel-capture ...");
  const CapturePlan plan = planCapture(options);
  if (plan.frames.empty())
    return fail("the span from " + std::to_string(options.from) + " to " +
                std::to_string(options.to) + " s holds no frame at " + std::to_string(options.fps) +
                " fps");
  if (options.jobs == 0)
    options.jobs =
        defaultJobs(std::thread::hardware_concurrency(), plan.frames.size(),
                    workerChunk(options.fps, options.size), physicalMemoryBytes(), options.size);
  removeSideFilesOnSignal();
  if (options.worker >= 0) return runCaptureWorker(options, plan);
  noteRoundedTimes(options);
  if (options.jobs > 1) return captureWithWorkers(argc, argv, options, plan);
  return captureHere(options, plan);
}
