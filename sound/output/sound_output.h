// Streams rendered music to the sound card.
//
// One output per process. `start` opens the device (44100 Hz, 16-bit stereo,
// a 64 KiB looping ring that starts as silence) and a streaming thread that
// wakes every 21 ms and, holding the output's lock for the whole pass, asks
// the render callback for exactly the frames played since the previous pass
// and writes them into the ring behind the play cursor. Every frame is thus
// heard about one ring (16384 frames, 371.5 ms) after it was rendered.
//
// Threads: start, stop, lock and unlock belong to the owning (main) thread.
// Code run under lock never overlaps a callback.
#pragma once

#include <cstdint>

#include "sound/output/ring_stream.h"

class SoundOutput {
 public:
  static constexpr uint32_t kSampleRate = 44100;
  static constexpr uint32_t kPassMilliseconds = 21;

  // False, with nothing left open, when there is no usable device or no
  // thread; the caller then runs without sound.
  static bool start(RenderCallback callback, void* context);
  // Why the last start failed, for the one line the show prints about it.
  static const char* startError();
  // Ends the thread (waiting for it) and closes the device. Safe after a
  // failed start and when called twice.
  static void stop();
  // No-ops while the output is not started: then no callback can run.
  static void lock();
  static void unlock();
  static bool running();
  // Frames the streaming thread has written since the last start: how far
  // the device has played, as the thread saw it. Any thread may ask.
  static uint64_t framesStreamed();
};
