// Reading frames back without waiting for them: each read goes into a pixel
// buffer object of its own and is copied out one frame later, so the next
// frame is drawn (its updates, its vertex work, its passes handed to the
// rasteriser threads) while the last one is still being finished.
//
// Two buffers take turns: start() queues the read of a target's region,
// finish() hands over the oldest queued one (waiting for it if it is not done
// yet). Where the buffers cannot be made, start() reads at once and finish()
// hands that image over: the same pixels, only without the overlap.
// Main thread only, with the context current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/frame_capture.h"

class PixelReadback {
 public:
  static constexpr int kBuffers = 2;

  PixelReadback() = default;
  PixelReadback(const PixelReadback&) = delete;
  PixelReadback& operator=(const PixelReadback&) = delete;
  ~PixelReadback();

  // Reads queued and not yet handed over; start() wants fewer than kBuffers.
  int queued() const { return queued_; }
  // Queues a width x height region of the target's framebuffer, its lower
  // left corner at (x, y); leaves the window framebuffer bound.
  void start(const RenderTarget& target, int x, int y, int width, int height);
  // The oldest queued read, top row first; false when none is queued.
  bool finish(CapturedImage* image);

 private:
  struct Slot {
    uint32_t buffer = 0;  // 0: not made (or not makeable): read at once
    int width = 0;
    int height = 0;
    CapturedImage direct;  // the fallback's pixels
  };
  bool makeBuffers(size_t bytes);

  Slot slots_[kBuffers];
  size_t bufferBytes_ = 0;
  bool buffersFailed_ = false;
  int first_ = 0;  // oldest queued slot
  int queued_ = 0;
};
