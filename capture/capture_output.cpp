// Side files, the video sink and the stills sink.
#include "capture/capture_output.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/capture_options.h"
#include "capture/capture_plan.h"
#include "capture/lockstep_capture.h"
#include "platform/png_file.h"
#include "platform/video_writer.h"

namespace {

// Turns captured frames into finished files without exposing half-written ones. Both sinks write
// through a SideFile: create() makes an empty file beside the final name, a writer fills it by
// path, and commit() renames it into place; if that rename is not reached, the destructor deletes
// the file. Paths in progress also sit in a fixed table shared with the signal handler, because a
// signal ends the process without running destructors. The video sink holds one side file for the
// whole capture, the stills sink one per frame.
std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The files' title tag: the show's name, as its window is titled.
constexpr char kVideoTitle[] = "Vantobel";

// Side files being written, for the signal handler: a capture that is
// interrupted leaves nothing behind.
constexpr int kSideSlots = 4;
char sidePaths[kSideSlots][PATH_MAX];
volatile sig_atomic_t sideUsed[kSideSlots];

// The path is copied before its slot is marked used, so the handler does not read a half-copied
// name. A path that is too long or finds no free slot stays unregistered, and only the destructor
// removes it.
void registerSide(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSideSlots; ++i)
    if (!sideUsed[i]) {
      std::memcpy(sidePaths[i], path.c_str(), path.size() + 1);
      sideUsed[i] = 1;
      return;
    }
}

void unregisterSide(const std::string& path) {
  for (int i = 0; i < kSideSlots; ++i)
    if (sideUsed[i] && path == sidePaths[i]) sideUsed[i] = 0;
}

// Runs in signal context, where strings and streams are off limits, hence the plain char table.
void removeSidesAndDie(int sig) {
  for (int i = 0; i < kSideSlots; ++i)
    if (sideUsed[i]) unlink(sidePaths[i]);
  // With the default action restored, raising the signal again ends the process by that signal, so
  // whoever started it sees the real cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

// The mask can only be read by setting it, so it is zeroed and put straight back. A mask of 022
// gives 0644.
mode_t fileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replaceable(const std::string& path, std::string* error) {
  struct stat st;
  // lstat, not stat: a link must be seen as itself, not as the file it points to.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = systemError("cannot check " + path);
    return false;
  }
  const char* what = nullptr;
  if (S_ISLNK(st.st_mode))
    what = "a symbolic link";
  else if (S_ISDIR(st.st_mode))
    what = "a folder";
  else if (S_ISFIFO(st.st_mode))
    what = "a fifo";
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    what = "a device";
  else if (!S_ISREG(st.st_mode))
    what = "not a regular file";
  if (!what) return true;
  *error = "refusing to replace " + path + ": it is " + what;
  return false;
}

void removeSideFilesOnSignal() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, removeSidesAndDie);
}

SideFile::~SideFile() {
  if (side_.empty()) return;
  unlink(side_.c_str());
  unregisterSide(side_);
}

bool SideFile::create(const std::string& finalPath, std::string* error) {
  if (!replaceable(finalPath, error)) return false;
  std::string pattern = finalPath + ".XXXXXX.part";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  // 5 is the length of ".part", the suffix kept behind the six letters that mkstemps replaces in
  // the buffer.
  const int fd = mkstemps(name.data(), 5);
  if (fd < 0) {
    *error = systemError("cannot write " + finalPath);
    return false;
  }
  // mkstemps creates the file as 0600; this gives it the mode of an ordinary new file.
  fchmod(fd, fileMode());
  close(fd);
  final_ = finalPath;
  side_ = name.data();
  registerSide(side_);
  return true;
}

bool SideFile::commit(std::string* error) {
  // Checked again: the name may have been taken while the capture ran.
  if (!replaceable(final_, error)) return false;
  // Both names are in the same folder, so the rename replaces the old file in one step.
  if (rename(side_.c_str(), final_.c_str()) != 0) {
    *error = systemError("cannot rename " + side_ + " to " + final_);
    return false;
  }
  unregisterSide(side_);
  // An empty name tells the destructor that nothing is left to remove.
  side_.clear();
  return true;
}

namespace {

class VideoSink : public FrameSink {
 public:
  bool open(const CaptureOptions& o, int width, int height, std::string* error) {
    if (!side_.create(o.video, error)) return false;
    VideoSettings settings;
    videoContainerFor(o.video, &settings.container);
    settings.width = width;
    settings.height = height;
    settings.fps = o.fps;
    settings.crf = o.crf;
    settings.sampleRate = kCaptureSampleRate;
    settings.title = kVideoTitle;
    settings.software = "vantobel-capture";
    if (!writer_.open(side_.path().c_str(), settings)) {
      *error = o.video + ": " + writer_.error();
      return false;
    }
    return true;
  }

  bool write(const CapturedFrame& f) override {
    if (writer_.writeFrame(f.image->rgba.data()) && writer_.writeAudio(f.audio, f.audioFrames))
      return true;
    error_ = writer_.error();
    return false;
  }

  bool finish() override {
    // The container must be complete before commit() gives it the final name.
    if (!writer_.finish()) {
      error_ = writer_.error();
      return false;
    }
    return side_.commit(&error_);
  }

 private:
  // Declared before writer_, so it is destroyed after it: the writer is gone before an uncommitted
  // file is unlinked.
  SideFile side_;
  VideoWriter writer_;
};

class StillSink : public FrameSink {
 public:
  explicit StillSink(const CaptureOptions& o) : dir_(o.pngDir), fps_(o.fps) {}

  bool write(const CapturedFrame& f) override {
    const std::string path = dir_ + "/" + stillName(f.frame, fps_);
    SideFile side;
    if (!side.create(path, &error_)) return false;
    const PngWriteResult png =
        writePngFile(side.path().c_str(), f.image->width, f.image->height, f.image->rgba.data());
    if (!png.ok) {
      error_ = "cannot write " + path + ": " + png.error;
      return false;
    }
    return side.commit(&error_);
  }

  // Nothing is left to do: write() has already renamed each still.
  bool finish() override { return true; }

 private:
  std::string dir_;
  int fps_;
};

}  // namespace

std::unique_ptr<FrameSink> openCaptureSink(const CaptureOptions& options, std::string* error) {
  if (options.video.empty()) return openStillSink(options, error);
  std::unique_ptr<VideoSink> sink(new VideoSink);
  if (!sink->open(options, options.size.width, options.size.height, error)) return nullptr;
  return sink;
}

std::unique_ptr<FrameSink> openStillSink(const CaptureOptions& options, std::string* error) {
  const std::string& dir = options.pngDir;
  struct stat st;
  // stat follows links, so a link to a folder is accepted here.
  if (stat(dir.c_str(), &st) != 0) {
    // mkdir makes only the last level; a missing parent folder is an error.
    if (errno != ENOENT || mkdir(dir.c_str(), 0777) != 0) {
      *error = systemError("cannot make the folder " + dir);
      return nullptr;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    *error = "--png " + dir + ": not a folder";
    return nullptr;
  }
  return std::unique_ptr<FrameSink>(new StillSink(options));
}
