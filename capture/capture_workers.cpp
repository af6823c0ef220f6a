// Worker processes, the pipe messages between them and the parent's merge.
#include "capture/capture_workers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_output.h"
#include "capture/capture_progress.h"
#include "capture/lockstep_capture.h"
#include "frame/show_entry.h"
#include "platform/child_process.h"

namespace {

enum MessageKind : uint32_t {
  kFrameMessage = 1,  // a written frame: picture, then sound
  kStillMessage = 2,  // a still was written by the worker (progress only)
  kTimesMessage = 3,  // the worker's CaptureTimes, its last message
};

struct MessageHeader {
  uint32_t kind = 0;
  uint32_t frame = 0;
  uint32_t audioFrames = 0;
  uint32_t bytes = 0;  // payload after the header
};

// A worker's pipe is enlarged towards this, so that a whole frame fits.
constexpr int kPipeBytes = 1 << 20;

bool sendMessage(int fd, MessageKind kind, uint32_t frame, const void* a, uint32_t aBytes,
                 const void* b = nullptr, uint32_t bBytes = 0, uint32_t audioFrames = 0) {
  MessageHeader h;
  h.kind = kind;
  h.frame = frame;
  h.audioFrames = audioFrames;
  h.bytes = aBytes + bBytes;
  return writeToPipe(fd, &h, sizeof h) && writeToPipe(fd, a, aBytes) && writeToPipe(fd, b, bBytes);
}

// --- the worker's side ---

class PipeSink : public FrameSink {
 public:
  explicit PipeSink(int fd) : fd_(fd) {}
  bool write(const CapturedFrame& f) override {
    const auto imageBytes = static_cast<uint32_t>(f.image->rgba.size());
    const auto audioBytes = static_cast<uint32_t>(4 * f.audioFrames);
    if (sendMessage(fd_, kFrameMessage, f.frame, f.image->rgba.data(), imageBytes, f.audio,
                    audioBytes, static_cast<uint32_t>(f.audioFrames)))
      return true;
    error_ = "the parent stopped reading";
    return false;
  }
  bool finish() override { return true; }

 private:
  int fd_;
};

// Writes the still itself and tells the parent.
class ReportingStillSink : public FrameSink {
 public:
  ReportingStillSink(std::unique_ptr<FrameSink> stills, int fd)
      : stills_(std::move(stills)), fd_(fd) {}
  bool write(const CapturedFrame& f) override {
    if (!stills_->write(f)) {
      error_ = stills_->error();
      return false;
    }
    if (sendMessage(fd_, kStillMessage, f.frame, nullptr, 0)) return true;
    error_ = "the parent stopped reading";
    return false;
  }
  bool finish() override { return true; }

 private:
  std::unique_ptr<FrameSink> stills_;
  int fd_;
};

// --- the parent's side ---

struct Message {
  MessageHeader header;
  std::vector<uint8_t> payload;
};

// One worker: its process, its pipe, the messages read and not yet used.
struct Worker {
  ChildProcess process;
  bool closed = false;
  std::deque<std::unique_ptr<Message>> queue;
  std::unique_ptr<Message> partial;  // being read
  size_t partialBytes = 0;           // of header plus payload
  bool sentTimes = false;
};

constexpr size_t kNoWorker = ~size_t{0};

class WorkerPool {
 public:
  explicit WorkerPool(uint32_t queueCap) : queueCap_(queueCap) {}
  ~WorkerPool() { stopAll(); }

  bool start(int argc, char** argv, const CaptureOptions& o, std::string* error);
  // Reads until worker w has a message at the front of its queue (null when
  // it has ended without one). Workers whose queues are full are not read.
  Message* front(size_t w, std::string* error);
  void pop(size_t w);
  // Reads from every worker whose queue has room.
  bool pollAll(std::string* error) { return pollOnce(kNoWorker, -1, error); }
  // Reaps every worker; false when one failed.
  bool waitAll(std::string* error);
  void stopAll();
  size_t size() const { return workers_.size(); }
  std::vector<Worker>& workers() { return workers_; }
  std::unique_ptr<Message> recycle();

 private:
  bool readFrom(Worker& w, std::string* error);
  bool pollOnce(size_t needed, int timeoutMs, std::string* error);

  uint32_t queueCap_;
  std::vector<Worker> workers_;
  std::vector<std::unique_ptr<Message>> spare_;
};

std::string workerThreads(int jobs) {
  // llvmpipe's rasteriser threads default to one per core; several workers
  // each taking every core only fight over them.
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned share = cores > static_cast<unsigned>(jobs) ? cores / jobs : 1;
  return std::to_string(share);
}

bool WorkerPool::start(int argc, char** argv, const CaptureOptions& o, std::string* error) {
  // Inherited by every worker; a count the user set stays.
  setenv("LP_NUM_THREADS", workerThreads(o.jobs).c_str(), 0);
  const std::string jobs = std::to_string(o.jobs);
  for (int w = 0; w < o.jobs; ++w) {
    Worker worker;
    const ProcessResult piped = openChildPipe(&worker.process, kPipeBytes);
    if (!piped.ok) {
      *error = "cannot make a pipe: " + piped.error;
      return false;
    }
    std::vector<std::string> args(argv, argv + argc);
    // The count is passed on even when it was the default, so that every
    // worker deals the frames out the same way.
    args.insert(args.end(), {"--worker", std::to_string(w), "--worker-fd",
                             std::to_string(worker.process.childEnd), "--jobs", jobs});
    const ProcessResult started = startChild(&worker.process, args);
    if (!started.ok) {
      *error = "cannot start a worker: " + started.error;
      return false;
    }
    workers_.push_back(std::move(worker));
  }
  return true;
}

std::unique_ptr<Message> WorkerPool::recycle() {
  if (spare_.empty()) return std::unique_ptr<Message>(new Message);
  std::unique_ptr<Message> m = std::move(spare_.back());
  spare_.pop_back();
  return m;
}

// Reads what the pipe holds; true unless reading failed.
bool WorkerPool::readFrom(Worker& w, std::string* error) {
  for (;;) {
    if (!w.partial) {
      w.partial = recycle();
      w.partialBytes = 0;
    }
    Message& m = *w.partial;
    const size_t headerSize = sizeof(MessageHeader);
    uint8_t* target;
    size_t want;
    if (w.partialBytes < headerSize) {
      target = reinterpret_cast<uint8_t*>(&m.header) + w.partialBytes;
      want = headerSize - w.partialBytes;
    } else {
      target = m.payload.data() + (w.partialBytes - headerSize);
      want = headerSize + m.header.bytes - w.partialBytes;
    }
    if (want) {
      const PipeRead r = readChildPipe(&w.process, target, want);
      if (r.state == PipeState::Empty) return true;
      if (r.state == PipeState::Failed) {
        *error = "reading from a worker failed: " + r.error;
        return false;
      }
      if (r.state == PipeState::Closed) {
        w.closed = true;
        return true;
      }
      w.partialBytes += r.bytes;
    }
    if (w.partialBytes == headerSize) m.payload.resize(m.header.bytes);
    if (w.partialBytes >= headerSize && w.partialBytes == headerSize + m.header.bytes) {
      if (m.header.kind == kTimesMessage) w.sentTimes = true;
      w.queue.push_back(std::move(w.partial));
      if (w.queue.size() >= queueCap_) return true;
    }
  }
}

bool WorkerPool::pollOnce(size_t needed, int timeoutMs, std::string* error) {
  std::vector<ChildProcess*> children;
  std::vector<size_t> which;
  for (size_t i = 0; i < workers_.size(); ++i) {
    Worker& w = workers_[i];
    if (w.closed || (i != needed && w.queue.size() >= queueCap_)) continue;
    children.push_back(&w.process);
    which.push_back(i);
  }
  if (children.empty()) return true;
  std::vector<bool> readable;
  const ProcessResult waited = waitForPipes(children, timeoutMs, &readable);
  if (!waited.ok) {
    *error = "waiting for the workers failed: " + waited.error;
    return false;
  }
  for (size_t j = 0; j < children.size(); ++j)
    if (readable[j] && !readFrom(workers_[which[j]], error)) return false;
  return true;
}

Message* WorkerPool::front(size_t w, std::string* error) {
  Worker& worker = workers_[w];
  // A look at every pipe first, so that no worker waits on a full pipe
  // while the parent works through another one's queue.
  if (!pollOnce(w, 0, error)) return nullptr;
  while (worker.queue.empty()) {
    if (worker.closed) return nullptr;
    if (!pollOnce(w, -1, error)) return nullptr;
  }
  return worker.queue.front().get();
}

void WorkerPool::pop(size_t w) {
  spare_.push_back(std::move(workers_[w].queue.front()));
  workers_[w].queue.pop_front();
}

bool WorkerPool::waitAll(std::string* error) {
  bool ok = true;
  for (Worker& w : workers_) {
    if (!waitForChild(&w.process)) {
      if (ok) *error = "a worker failed (see its message above)";
      ok = false;
    }
  }
  return ok;
}

void WorkerPool::stopAll() {
  for (const Worker& w : workers_) stopChild(w.process);
  std::string ignored;
  waitAll(&ignored);
}

void addTimes(CaptureTimes* sum, const Message& m) {
  CaptureTimes t;
  if (m.payload.size() != sizeof t) return;
  std::memcpy(&t, m.payload.data(), sizeof t);
  sum->sound += t.sound;
  sum->advance += t.advance;
  sum->draw += t.draw;
  sum->write += t.write;
  sum->framesRun += t.framesRun;
  sum->framesDrawn += t.framesDrawn;
  sum->framesWritten += t.framesWritten;
}

// Takes every worker's remaining messages, in whatever order they come,
// until all have ended: the stills' progress and the closing times.
bool collectTimes(WorkerPool& pool, CaptureProgress* progress, CaptureTimes* times,
                  std::string* error) {
  for (;;) {
    bool open = false;
    for (size_t w = 0; w < pool.size(); ++w) {
      Worker& worker = pool.workers()[w];
      while (!worker.queue.empty()) {
        const Message& m = *worker.queue.front();
        if (m.header.kind == kStillMessage) progress->written();
        if (m.header.kind == kTimesMessage) addTimes(times, m);
        pool.pop(w);
      }
      open = open || !worker.closed;
    }
    if (!open) return true;
    if (!pool.pollAll(error)) return false;
  }
}

// Frames in the plan's order into the sink.
bool mergeFrames(WorkerPool& pool, const CapturePlan& plan, uint32_t chunk, FrameSink& sink,
                 CaptureProgress* progress, double* writeSeconds, std::string* error) {
  const int workers = static_cast<int>(pool.size());
  CapturedImage image;
  image.width = plan.picture.width;
  image.height = plan.picture.height;
  for (size_t k = 0; k < plan.frames.size(); ++k) {
    const size_t w = static_cast<size_t>(workerOf(k, workers, chunk));
    Message* m = pool.front(w, error);
    if (!m || m->header.kind != kFrameMessage || m->header.frame != plan.frames[k]) {
      if (error->empty()) *error = "a worker ended before sending its frames";
      return false;
    }
    const size_t imageBytes = static_cast<size_t>(image.width) * image.height * 4;
    if (m->payload.size() != imageBytes + 4 * static_cast<size_t>(m->header.audioFrames)) {
      *error = "a worker sent a frame of the wrong size";
      return false;
    }
    const double start = monotonicSeconds();
    image.rgba.swap(m->payload);
    CapturedFrame f;
    f.frame = m->header.frame;
    f.image = &image;
    f.audio = reinterpret_cast<const int16_t*>(image.rgba.data() + imageBytes);
    f.audioFrames = static_cast<int>(m->header.audioFrames);
    const bool written = sink.write(f);
    image.rgba.swap(m->payload);
    pool.pop(w);
    *writeSeconds += monotonicSeconds() - start;
    if (!written) {
      *error = sink.error();
      return false;
    }
    progress->written();
  }
  return true;
}

}  // namespace

uint32_t workerChunk(int fps, const PictureSize& picture) {
  // Half a second: one drawn lead-in frame per run costs little, and the
  // parent holds at most about one run per worker. A 4K run that long would
  // be 1 GB a worker; a shorter one costs lead-ins instead.
  constexpr uint64_t kRunBytes = uint64_t{512} << 20;
  const uint64_t fit = kRunBytes / pictureBytes(picture);
  uint32_t chunk = static_cast<uint32_t>(fps > 1 ? fps / 2 : 1);
  if (fit < chunk) chunk = fit > 4 ? static_cast<uint32_t>(fit) : 4;
  return chunk;
}

int captureWithWorkers(int argc, char** argv, const CaptureOptions& o, const CapturePlan& plan) {
  std::string error;
  std::unique_ptr<FrameSink> sink = openCaptureSink(o, &error);
  if (!sink) {
    std::fprintf(stderr, "vantobel-capture: %s\n", error.c_str());
    return 1;
  }
  const uint32_t chunk = workerChunk(o.fps, o.size);
  CaptureProgress progress(static_cast<uint32_t>(plan.frames.size()));
  CaptureTimes times;
  double parentWrite = 0;
  WorkerPool pool(chunk);
  bool ok = pool.start(argc, argv, o, &error);
  if (ok && !o.video.empty())
    ok = mergeFrames(pool, plan, chunk, *sink, &progress, &parentWrite, &error);
  if (ok) ok = collectTimes(pool, &progress, &times, &error);
  if (ok) ok = pool.waitAll(&error);
  if (!ok) pool.stopAll();
  if (ok && !sink->finish()) {
    error = sink->error();
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "vantobel-capture: %s\n", error.c_str());
    return 1;
  }
  progress.finish();
  std::fprintf(stderr,
               "vantobel-capture: %d workers; their time: drawn frames (passes, updates, "
               "read-back) %.1f s, frames run without drawing %.1f s, soundtrack %.1f s, "
               "sending %.1f s; the parent's writing %.1f s\n",
               o.jobs, times.draw, times.advance, times.sound, times.write, parentWrite);
  return 0;
}

int runCaptureWorker(const CaptureOptions& o, const CapturePlan& plan) {
  const int fd = o.workerFd;
  keepRunningOnBrokenPipes();  // a parent that gives up shows as a failed write
  const CapturePlan share = workerShare(plan, o.worker, o.jobs, workerChunk(o.fps, o.size));
  std::string error;
  std::unique_ptr<FrameSink> sink;
  if (o.video.empty()) {
    std::unique_ptr<FrameSink> stills = openStillSink(o, &error);
    if (stills) sink.reset(new ReportingStillSink(std::move(stills), fd));
  } else {
    sink.reset(new PipeSink(fd));
  }
  if (!sink) {
    std::fprintf(stderr, "vantobel-capture: worker %d: %s\n", o.worker, error.c_str());
    return 1;
  }
  if (share.frames.empty()) return 0;
  Show* show = &shippedShow();
  prepareCaptureShow(*show, share);
  if (startShow(*show, ShowMode::Offline) != 0) {
    endShow();
    return 1;
  }
  CaptureTimes times;
  const bool ok = runLockstepCapture(*show, share, *sink, nullptr, &times, &error);
  endShow();
  if (!ok) {
    std::fprintf(stderr, "vantobel-capture: worker %d: %s\n", o.worker, error.c_str());
    return 1;
  }
  sendMessage(fd, kTimesMessage, 0, &times, sizeof times);
  closePipe(fd);
  return 0;
}
