// The frame loop, written against a small host and renderer interface so that
// tests and offline renders can drive frames at chosen times. The shipped
// program wires the platform timer, event pump and buffer swap (PlatformHost).
#pragma once

#include <cstdint>

#include "frame/show_clock.h"
#include "platform/events.h"

// What the loop needs from the outside world.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual PumpResult pumpOneEvent() = 0;  // never waits
  // As pumpOneEvent, but a press of one of the live show's keys comes back
  // as PumpResult::Key with *key filled. Hosts without keys pump as usual.
  virtual PumpResult pumpInput(KeyPress* key) {
    (void)key;
    return pumpOneEvent();
  }
  virtual uint32_t milliseconds() = 0;
  // The timer in seconds. The millisecond timer unless a host keeps finer
  // time: an offline render puts frame n at exactly n / fps.
  virtual double timerSeconds() { return milliseconds() * 0.001; }
  virtual void swapBuffers() = 0;
  // Lets time pass when there is nothing to draw (a held frame).
  virtual void idle(uint32_t milliseconds) { (void)milliseconds; }
};

// What one frame draws. The loop owns the clock and the timeline; the renderer
// owns the passes between them.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  // Before the clock is read: the window framebuffer is cleared.
  virtual void beginFrame() = 0;
  // After the clock and the timeline: every pass, composition and fade quad.
  virtual void drawFrame(double t, double dt) = 0;
  // Right before the swap: the GL state the next frame starts from.
  virtual void endFrame() = 0;
};

// Work done each frame between the clock and the drawing (the timeline run
// and the one-shot hand-overs).
class FrameEvents {
 public:
  virtual ~FrameEvents() = default;
  virtual void run(double t, double dt) = 0;
};

struct FrameLoopResult {
  uint32_t framesDrawn = 0;
  bool showEnded = false;  // left because t passed the show's length
};

// Runs until the quit flag is set: by the show's end (that frame is still
// drawn and swapped), by Escape or by a quit request (no further frame).
// `events` may be null.
FrameLoopResult runFrameLoop(FrameHost& host, FrameRenderer& renderer, ShowClock& clock,
                             FrameEvents* events);
