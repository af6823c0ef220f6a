// The show's event timeline: everything that happens at a moment or during an
// interval (fades, camera cuts, letters dropping, scenes switched on) is an
// event here, added before the first run and run once per frame with the show
// time t and frame step dt.
//
// An event either fires once when t reaches its start, or stays active from
// its start until its end and is called every frame or at a fixed rate. Events
// with equal starts fire in the order they were added.
//
// The show's tables do not call `add` themselves: they are typed event rows
// (base/event_rows.h), which addEventRows lays through it.
#pragma once

#include <cstdint>

#include "base/ptr_list.h"

// Called with the time and step of the call and the event's four word-sized
// arguments (numbers or pointers to objects and constants). A non-zero result
// finishes a continuous event; a one-shot event's result is ignored.
using TimelineCallback = int (*)(double time, double step, uintptr_t arg1, uintptr_t arg2,
                                 uintptr_t arg3, uintptr_t arg4);

constexpr uint8_t kEventOnce = 0;        // fires once at start
constexpr uint8_t kEventContinuous = 1;  // called from start until end
constexpr uint8_t kEventFinished = 2;    // leaves the active list in the next sweep

struct TimelineEvent {
  uint8_t state = kEventOnce;
  double start = 0;
  double end = 0;     // ignored by one-shot events
  double period = 0;  // 0 = call every frame
  double last = 0;    // time of the last periodic call; starts at start
  TimelineCallback callback = nullptr;
  uintptr_t arg1 = 0, arg2 = 0, arg3 = 0, arg4 = 0;
};

class Timeline {
 public:
  Timeline() { cursor.begin(events); }
  ~Timeline();
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  // A rate > 0 calls a continuous event every 1/rate seconds of show time
  // instead of every frame. Adding restarts the walk at the first event, so
  // events are only added before the first run.
  void add(TimelineCallback callback, uintptr_t arg1, uintptr_t arg2, uintptr_t arg3,
           uintptr_t arg4, uint8_t continuous, double start, double end, double rate);
  void run(double t, double dt);

  PtrList events;        // every event ever added, sorted by start
  PtrList active;        // continuous events started and not finished, in order of activation
  PtrListCursor cursor;  // the next event not yet reached
  TimelineEvent* pending = nullptr;  // taken from the cursor, waiting for its start

 private:
  void fireDue(double t, double dt);
  void callActive(double t, double dt);
  void sweepFinished();
};
