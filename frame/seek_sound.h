// The song's levels for the run-through to a late start, rendered ahead of
// the frames that read them.
//
// The picture reads the song only through its levels, and the song does not
// depend on the picture, so a thread of its own plays the song from its
// start, one video frame's share after the other, and keeps the 32 level
// slots (left and right) after each frame while the main thread advances
// the scenes. The levels are the ones the frames would have sampled had the
// song been rendered between them, as a capture renders it.
//
// Threads: the render thread writes a frame's row and then publishes the
// count of rows ready (release); the main thread reads a row only once that
// count (acquire) covers it. Nothing else is shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/thread.h"

class SongPlayer;

class SeekSound {
 public:
  static constexpr int kRowFloats = 64;  // 32 left levels, then 32 right

  SeekSound();
  ~SeekSound();
  SeekSound(const SeekSound&) = delete;
  SeekSound& operator=(const SeekSound&) = delete;

  // Opens its own player on the song and starts rendering `frames` frames
  // of `fps`. Without a thread the frames are rendered as they are asked for.
  void start(const unsigned char* song, uint32_t size, uint32_t timeBase, uint32_t frames, int fps);
  // Goes on to `frames` frames in all (more than before), from where the
  // rendering stands: for a run that continues one that has ended.
  void extendTo(uint32_t frames);
  // The levels after frame `frame`'s share of the song; waits for them.
  const float* levelsAfter(uint32_t frame);
  uint32_t frames() const { return frames_; }
  // Ends the rendering early or late; the rows are gone afterwards.
  void stop();
  // Frames whose levels were complete (after stop: how far it came).
  uint32_t rowsReady() const { return ready_.load(std::memory_order_acquire); }

 private:
  static void renderThread(void* self);
  void renderFrame(uint32_t frame);

  std::unique_ptr<SongPlayer> player_;
  std::unique_ptr<float[]> rows_;  // kRowFloats per frame
  uint32_t frames_ = 0;
  int fps_ = 60;
  std::atomic<uint32_t> ready_{0};  // rows complete
  std::atomic<bool> stop_{false};
  PlatformThread* thread_ = nullptr;
  PlatformEvent progressed_;  // signalled after each row
};
