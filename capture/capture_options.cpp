// Parsing and checking of the capture tool's options: every mistake is
// caught here, before a window or a file is made.
#include "capture/capture_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/show_clock.h"

// Turns the command line into a CaptureOptions and picks a worker count when none was asked for.
// parseCaptureOptions walks the arguments once, handing most values to a parser that checks each
// alone; checkCombination then judges them together, since options may come in any order. The
// first failure ends the parse with its reason in *error. defaultJobs stands apart from parsing
// and weighs cores, runs of frames and memory, using the byte estimates above it.
const char kCaptureUsage[] =
    "usage: vantobel-capture -o FILE.mp4|FILE.mkv|FILE.webm [--from S] [--to S] [--fps N] "
    "[--crf N] [--size WxH] [--jobs N]\n"
    "       vantobel-capture --png DIR (--at T1,T2,... | [--from S] [--to S]) [--fps N] "
    "[--size WxH] [--jobs N]\n"
    "  times are show seconds, 0 to 156; the span is [from, to), default the whole show\n"
    "  --size is the picture's size, 16:9 from 640x360 to 3840x2160 (default 800x450):\n"
    "  the same picture at every size, only sharper\n"
    "  MP4 holds H.264 and AAC, MKV H.264 and FLAC (the exact soundtrack samples),\n"
    "  WebM VP9 and Opus; --crf is the video quality, lower is better: H.264 0 to 51\n"
    "  (default 18), VP9 0 to 63 (default 24)\n";

namespace {

// %g drops trailing zeros, so 156.0 reads "156" in a message where std::to_string would give
// "156.000000".
std::string format(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

bool parseTime(const char* text, const char* what, double* out, std::string* error) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // An empty text leaves end at its start, and "12x" leaves it on the x. strtod also accepts "inf"
  // and "nan", which the range checks below would not both catch, hence isfinite.
  if (end == text || *end != 0 || errno != 0 || !std::isfinite(v)) {
    *error = std::string(what) + " wants a time in seconds, not \"" + text + "\"";
    return false;
  }
  if (v < 0.0) {
    *error = std::string(what) + " " + format(v) + ": a show time cannot be negative";
    return false;
  }
  if (v > kShowLength) {
    *error =
        std::string(what) + " " + format(v) + ": the show ends at " + format(kShowLength) + " s";
    return false;
  }
  *out = v;
  return true;
}

bool parseInt(const char* text, const char* what, int low, int high, int* out, std::string* error) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // The range is checked while v is still a long, so the cast to int below cannot cut off a large
  // number.
  if (end == text || *end != 0 || errno != 0 || v < low || v > high) {
    *error = std::string(what) + " wants a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not \"" + text + "\"";
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// Appends to *out, so a second --at adds to the first, and times read before a bad item stay in
// the list. An empty item, as in "1,,2" or after a trailing comma, is refused by parseTime.
bool parseTimes(const char* text, std::vector<double>* out, std::string* error) {
  std::string list = text;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    // For the last item comma is npos; the count is then huge and substr stops at the end of the
    // string.
    const std::string item = list.substr(start, comma - start);
    double t = 0;
    if (!parseTime(item.c_str(), "--at", &t, error)) return false;
    out->push_back(t);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // Strictly longer: a bare ".mp4" with no name before it does not match.
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

bool checkCrf(const CaptureOptions& o, VideoContainer container, std::string* error) {
  // An unset crf of -1 passes for either container.
  if (o.crf <= maxCrf(container)) return true;
  *error = "--crf " + std::to_string(o.crf) + ": H.264 (.mp4, .mkv) takes 0 to " +
           std::to_string(maxCrf(VideoContainer::Mp4)) + ", VP9 (.webm) 0 to " +
           std::to_string(maxCrf(VideoContainer::WebM));
  return false;
}

// The combinations that make sense: one output, and --at only for stills.
bool checkCombination(const CaptureOptions& o, std::string* error) {
  // Equal emptiness means both outputs were given or neither was; the message tells the two apart.
  if (o.video.empty() == o.pngDir.empty()) {
    *error = o.video.empty() ? "nothing to write: give -o FILE or --png DIR"
                             : "-o and --png do not go together";
    return false;
  }
  // Set only by a successful videoContainerFor, so the ending has to be checked before the crf
  // that depends on it.
  VideoContainer container;
  if (!o.video.empty() && !videoContainerFor(o.video, &container)) {
    *error = "-o " + o.video + ": the file name must end in .mp4, .mkv or .webm";
    return false;
  }
  if (!o.video.empty() && !checkCrf(o, container, error)) return false;
  if (!o.video.empty() && o.size.height % 2 != 0) {
    // The encoders store colour at half resolution: both sides must be even.
    *error = "--size " + std::to_string(o.size.width) + "x" + std::to_string(o.size.height) +
             ": a video needs an even height (16:9 sizes with one are multiples of 32x18); "
             "stills (--png) take it";
    return false;
  }
  if (!o.at.empty() && o.pngDir.empty()) {
    *error = "--at writes stills: it needs --png DIR";
    return false;
  }
  if (!o.at.empty() && o.spanGiven) {
    *error = "--at and --from/--to do not go together";
    return false;
  }
  // An empty span is refused too: --from 20 --to 20 fails, because the end is exclusive.
  if (o.at.empty() && !(o.from < o.to)) {
    *error = "--from " + format(o.from) + " is not before --to " + format(o.to);
    return false;
  }
  return true;
}

}  // namespace

// The comparison is case-sensitive, so "show.MP4" is refused. *container is left untouched when
// nothing matches.
bool videoContainerFor(const std::string& path, VideoContainer* container) {
  struct Ending {
    const char* suffix;
    VideoContainer container;
  };
  static const Ending endings[] = {{".mp4", VideoContainer::Mp4},
                                   {".mkv", VideoContainer::Mkv},
                                   {".webm", VideoContainer::WebM}};
  for (const Ending& e : endings)
    if (endsWith(path, e.suffix)) {
      *container = e.container;
      return true;
    }
  return false;
}

uint64_t workerPeakBytes(const PictureSize& picture) {
  constexpr uint64_t kMiB = 1 << 20;
  constexpr uint64_t kShowBytes = 250 * kMiB;  // the show without its targets
  constexpr uint64_t kBytesPerPixel = 100;     // targets, stand-in window, read-back
  const auto map = static_cast<uint64_t>(shadowMapSize(picture));
  // One side is widened first so that the product is computed in 64 bits. At 800x450 this is
  // 360,000 pixels, which adds 36 MB to the estimate.
  const uint64_t pixels = static_cast<uint64_t>(picture.width) * picture.height;
  // 16-bit depth texels with their mipmaps: 2 * 4/3 bytes each.
  return kShowBytes + kBytesPerPixel * pixels + map * map * 8 / 3;
}

uint64_t pictureBytes(const PictureSize& picture) {
  return static_cast<uint64_t>(picture.width) * picture.height * 4;
}

// Starts from the core count and lowers it by each limit in turn, never below one job. With 8
// cores, 100 frames and chunks of 30, the division rounds up to 4 runs, so 4 jobs remain before
// memory is considered.
int defaultJobs(unsigned cores, size_t frames, uint32_t chunk, uint64_t memoryBytes,
                const PictureSize& picture) {
  const size_t runs = chunk > 0 ? (frames + chunk - 1) / chunk : frames;
  // A core count of 0 stands for unknown and counts as one.
  size_t jobs = cores > 0 ? cores : 1;
  if (runs < jobs) jobs = runs > 0 ? runs : 1;
  if (memoryBytes > 0) {
    // Half the machine: the rest is the system's, the encoder's and other work's.
    const uint64_t perJob = workerPeakBytes(picture) + chunk * pictureBytes(picture);
    // If half the memory cannot hold even one worker, fit is 0 and one job is still returned. With
    // 8 GB and 400 MB per job, fit is 10.
    const uint64_t fit = memoryBytes / 2 / perJob;
    if (fit < jobs) jobs = fit > 0 ? static_cast<size_t>(fit) : 1;
  }
  if (jobs > static_cast<size_t>(kMaxCaptureJobs)) jobs = kMaxCaptureJobs;
  return static_cast<int>(jobs);
}

// Writes straight into *o, so the caller's defaults survive for options not given, and a failed
// parse leaves it partly filled. A repeated option overwrites its earlier value, except --at.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    // Must name each option whose branch below reads v: the check that follows is what keeps v
    // from being null there. The next argument is taken as the value whatever it looks like, so
    // "--png --at" names a folder "--at".
    const bool takesValue = a == "-o" || a == "--png" || a == "--at" || a == "--from" ||
                            a == "--to" || a == "--fps" || a == "--crf" || a == "--size" ||
                            a == "--jobs" || a == "--worker" || a == "--worker-fd";
    if (takesValue && !v) {
      *error = a + " needs a value";
      return false;
    }
    bool ok = true;
    if (a == "-o") {
      o->video = v;
    } else if (a == "--png") {
      o->pngDir = v;
    } else if (a == "--at") {
      ok = parseTimes(v, &o->at, error);
    } else if (a == "--from") {
      ok = parseTime(v, "--from", &o->from, error);
      // Recorded separately because --from 0 equals the default and could not be told from an
      // absent option when --at is checked.
      o->spanGiven = true;
    } else if (a == "--to") {
      ok = parseTime(v, "--to", &o->to, error);
      o->spanGiven = true;
    } else if (a == "--fps") {
      ok = parseInt(v, "--fps", 1, kMaxCaptureFps, &o->fps, error);
    } else if (a == "--crf") {
      // The container may not be known yet, so the wider VP9 range is allowed here. --crf 55
      // passes this point and is refused by checkCrf if the file is an .mp4.
      ok = parseInt(v, "--crf", 0, maxCrf(VideoContainer::WebM), &o->crf, error);
    } else if (a == "--size") {
      ok = parsePictureSize(v, "--size", &o->size, error);
    } else if (a == "--jobs") {
      ok = parseInt(v, "--jobs", 1, kMaxCaptureJobs, &o->jobs, error);
    } else if (a == "--worker") {
      // Workers are numbered from 0, so the highest is one below the job limit: 63 for 64 jobs.
      ok = parseInt(v, "--worker", 0, kMaxCaptureJobs - 1, &o->worker, error);
    } else if (a == "--worker-fd") {
      ok = parseInt(v, "--worker-fd", 0, 1 << 20, &o->workerFd, error);
    } else {
      *error = "unknown option " + a;
      return false;
    }
    if (!ok) return false;
    // Steps over the value so that it is not read as an option itself.
    if (takesValue) ++i;
  }
  return checkCombination(*o, error);
}
