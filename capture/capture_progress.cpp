// Progress line arithmetic and printing.
#include "capture/capture_progress.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Counts finished frames and reports pace on standard error. written() adds to the count and
// prints only when the interval for a terminal or a log has passed; finish() closes the line and
// prints the totals. Times are measured from construction.
constexpr double kTerminalInterval = 0.25;  // seconds between rewrites on a terminal
constexpr double kLogInterval = 10.0;       // seconds between lines in a log

}  // namespace

double monotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

CaptureProgress::CaptureProgress(uint32_t total)
    : total_(total), start_(monotonicSeconds()), terminal_(isatty(STDERR_FILENO) != 0) {}

double CaptureProgress::elapsedSeconds() const {
  return monotonicSeconds() - start_;
}

void CaptureProgress::written(uint32_t count) {
  done_ += count;
  const double now = elapsedSeconds();
  // lastPrint_ starts at -1, so a terminal shows its first line at once, a log after about 9
  // seconds.
  if (now - lastPrint_ < (terminal_ ? kTerminalInterval : kLogInterval)) return;
  lastPrint_ = now;
  print(false);
}

void CaptureProgress::print(bool last) {
  const double elapsed = elapsedSeconds();
  const double fps = elapsed > 0 ? done_ / elapsed : 0.0;
  // With 90 of 300 frames done in 3 s, the rate is 30 and 210 / 30 leaves 7 s.
  const double left = fps > 0 ? (total_ - done_) / fps : 0.0;
  const int leftSeconds = static_cast<int>(left + 0.5);
  std::fprintf(stderr, "%svantobel-capture: frame %u/%u, %.1f fps, %d:%02d left%s",
               terminal_ ? "\r" : "", done_, total_, fps, leftSeconds / 60, leftSeconds % 60,
               terminal_ && !last ? "" : "\n");
}

void CaptureProgress::finish() {
  if (terminal_ && lastPrint_ >= 0) print(true);
  const double elapsed = elapsedSeconds();
  std::fprintf(stderr, "vantobel-capture: %u frames in %.1f s, %.1f fps\n", done_, elapsed,
               elapsed > 0 ? done_ / elapsed : 0.0);
}
