// The ring arithmetic of a streaming pass.
#include "sound/output/ring_stream.h"

#include "sound/output/pcm_convert.h"

void RingStream::reset(RenderCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
  writePosition_ = 0;
}

uint32_t RingStream::pass(RingDevice& device) {
  const uint32_t target = device.playCursor() & ~(kAlignBytes - 1);
  // Unsigned subtraction and the modulo carry the distance over the ring's end: from 65504 to a
  // target of 64 it is 96 bytes, or 24 frames.
  uint32_t bytes = (target - writePosition_) % kAudioRingBytes;
  if (bytes == 0) return 0;
  AudioRegions regions;
  bool locked = device.lock(writePosition_, bytes, &regions);
  // Advances even when the lock failed, and the callback still runs, so the music keeps pace with
  // the cursor.
  writePosition_ = target;
  const uint32_t frames = bytes / kAudioBytesPerFrame;
  if (callback_) callback_(context_, mix_, static_cast<int>(frames));
  if (!locked) return frames;
  const uint32_t firstSamples = regions.firstBytes / 2;
  floatsToPcm16(mix_, regions.first, firstSamples, volumeScale);
  // Set when the range wraps.
  if (regions.second) {
    floatsToPcm16(mix_ + firstSamples, regions.second, regions.secondBytes / 2, volumeScale);
  }
  device.unlock(regions);
  return frames;
}
