// One pass of the streaming thread: render exactly what the device has
// played since the previous pass and write it, as 16-bit PCM, into the part
// of the ring that has just been played.
//
// Kept apart from the thread and the real device so that the ring
// arithmetic can be driven by a fake device in tests.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"

// Writes `frames` interleaved stereo float pairs (nominally -1 to 1).
using RenderCallback = void (*)(void* context, float* frames, int frameCount);

// What a pass needs of the device.
class RingDevice {
 public:
  virtual ~RingDevice() = default;
  virtual uint32_t playCursor() = 0;
  virtual bool lock(uint32_t offset, uint32_t bytes, AudioRegions* regions) = 0;
  virtual void unlock(const AudioRegions& regions) = 0;
};

class RingStream {
 public:
  static constexpr uint32_t kAlignBytes = 32;  // 8 frames: every block is whole frames
  static constexpr uint32_t kMaxFrames = kAudioRingBytes / kAudioBytesPerFrame;

  void reset(RenderCallback callback, void* context);
  // One pass; returns the frames rendered (0 when the cursor moved less than
  // kAlignBytes). Frames rendered while the lock failed are dropped.
  uint32_t pass(RingDevice& device);

  uint32_t writePosition() const { return writePosition_; }
  float volumeScale = 32768.0f;

 private:
  RenderCallback callback_ = nullptr;
  void* context_ = nullptr;
  uint32_t writePosition_ = 0;  // end of the range written last
  float mix_[2 * kMaxFrames] = {};
};
