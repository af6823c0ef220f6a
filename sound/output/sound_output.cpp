// The streaming thread and its device, lock and wake-up event.
#include "sound/output/sound_output.h"

#include <atomic>

#include "platform/audio_device.h"
#include "platform/thread.h"

namespace {

class PlatformRing : public RingDevice {
 public:
  uint32_t playCursor() override { return audioRingPlayCursor(); }
  bool lock(uint32_t offset, uint32_t bytes, AudioRegions* regions) override {
    return lockAudioRing(offset, bytes, regions);
  }
  void unlock(const AudioRegions& regions) override { unlockAudioRing(regions); }
};

struct OutputState {
  RingStream stream;
  PlatformRing device;
  bool deviceOpen = false;
  bool threadFailed = false;  // the last start failed at the thread, not the device
  PlatformThread* thread = nullptr;
  PlatformEvent wake;  // only stop signals it: otherwise a 21 ms sleep
  PlatformLock lock;
  std::atomic<bool> exitRequested{false};
  std::atomic<uint64_t> framesStreamed{0};
};

OutputState state;

void streamLoop(void*) {
  while (!state.exitRequested.load(std::memory_order_acquire)) {
    state.wake.wait(SoundOutput::kPassMilliseconds);
    // A signal from stop ends the wait early; checking again here leaves without rendering one
    // more pass.
    if (state.exitRequested.load(std::memory_order_acquire)) break;
    state.lock.lock();
    const uint32_t frames = state.stream.pass(state.device);
    // Frames dropped on a failed device lock count too, so the total keeps following the play
    // cursor.
    state.framesStreamed.fetch_add(frames, std::memory_order_relaxed);
    state.lock.unlock();
  }
}

}  // namespace

bool SoundOutput::start(RenderCallback callback, void* context) {
  stop();
  state.exitRequested.store(false, std::memory_order_relaxed);
  state.framesStreamed.store(0, std::memory_order_relaxed);
  // Needs no lock: stop has joined the old thread and the new one does not run yet.
  state.stream.reset(callback, context);
  state.stream.volumeScale = 32768.0f;
  state.threadFailed = false;
  state.deviceOpen = openAudioRing(kSampleRate);
  // Evaluation ends at the first failure, so stop can meet an event and a lock that were never
  // created.
  if (!state.deviceOpen || !state.wake.create() || !state.lock.create()) {
    stop();
    return false;
  }
  state.thread = startThread("vantobel-sound", streamLoop, nullptr, true);
  state.threadFailed = !state.thread;
  if (!state.thread) {
    stop();
    return false;
  }
  return true;
}

const char* SoundOutput::startError() {
  // The cleanup in stop leaves this flag alone, so the reason outlives a failed start.
  if (state.threadFailed) return "the sound thread could not start";
  const char* device = audioRingError();
  return *device ? device : "the sound output could not be prepared";
}

// The order matters: the flag is set before the signal so that the woken thread sees it, and the
// join comes before the event, lock and device go, since the loop uses all three.
void SoundOutput::stop() {
  state.exitRequested.store(true, std::memory_order_release);
  if (state.thread) {
    state.wake.signal();
    joinThread(state.thread);
    state.thread = nullptr;
  }
  state.wake.destroy();
  state.lock.destroy();
  if (state.deviceOpen) closeAudioRing();
  state.deviceOpen = false;
}

void SoundOutput::lock() {
  if (state.lock.exists()) state.lock.lock();
}

void SoundOutput::unlock() {
  if (state.lock.exists()) state.lock.unlock();
}

uint64_t SoundOutput::framesStreamed() {
  return state.framesStreamed.load(std::memory_order_relaxed);
}

bool SoundOutput::running() {
  // Reads a plain pointer that start and stop write, so ask only from the thread that calls them.
  return state.thread != nullptr;
}
