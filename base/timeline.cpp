// Timeline insertion and the per-frame run.
#include "base/timeline.h"

static TimelineEvent* eventOf(void* data) {
  return static_cast<TimelineEvent*>(data);
}

Timeline::~Timeline() {
  PtrListCursor walk;
  walk.begin(events);
  while (void* data = walk.next()) delete eventOf(data);
}

void Timeline::add(TimelineCallback callback, uintptr_t arg1, uintptr_t arg2, uintptr_t arg3,
                   uintptr_t arg4, uint8_t continuous, double start, double end, double rate) {
  TimelineEvent* event = new TimelineEvent();
  event->state = continuous ? kEventContinuous : kEventOnce;
  event->start = start;
  event->end = end;
  event->period = rate > 0 ? 1.0 / rate : 0;
  event->last = start;
  event->callback = callback;
  event->arg1 = arg1;
  event->arg2 = arg2;
  event->arg3 = arg3;
  event->arg4 = arg4;

  // Equal starts do not stop the scan: events of one instant keep the order
  // in which they were added.
  uint32_t index = 0;
  PtrListCursor walk;
  walk.begin(events);
  while (void* data = walk.next()) {
    if (eventOf(data)->start > start) break;
    ++index;
  }
  events.insertAt(event, index);
  cursor.restart();
}

void Timeline::run(double t, double dt) {
  fireDue(t, dt);
  callActive(t, dt);
  sweepFinished();
}

// One-shot events get the frame's time, not their own start; continuous ones
// are activated and called in the same frame.
void Timeline::fireDue(double t, double dt) {
  if (!pending) pending = eventOf(cursor.next());
  while (pending && t >= pending->start) {
    if (pending->state == kEventOnce) {
      pending->callback(t, dt, pending->arg1, pending->arg2, pending->arg3, pending->arg4);
    } else if (pending->state == kEventContinuous) {
      active.append(pending);
    }
    pending = eventOf(cursor.next());
  }
}

// A late frame catches a periodic event up with one call per missed period,
// each at its own period time, so its effect does not depend on frame rate.
static void callPeriodic(TimelineEvent& e, double t) {
  double elapsed = t - e.last;
  while (elapsed >= e.period) {
    e.last += e.period;
    if (e.callback(e.last, e.period, e.arg1, e.arg2, e.arg3, e.arg4) != 0) {
      e.state = kEventFinished;
      return;
    }
    elapsed = t - e.last;
  }
}

void Timeline::callActive(double t, double dt) {
  PtrListCursor walk;
  walk.begin(active);
  while (void* data = walk.next()) {
    TimelineEvent& e = *eventOf(data);
    if (t > e.end) {
      e.state = kEventFinished;
    } else if (e.period != 0) {
      callPeriodic(e, t);
    } else if (e.callback(t, dt, e.arg1, e.arg2, e.arg3, e.arg4) != 0) {
      e.state = kEventFinished;
    }
  }
}

void Timeline::sweepFinished() {
  uint32_t i = 0;
  while (i < active.count) {
    if (eventOf(active.at(i))->state == kEventFinished) {
      active.removeAt(i);
    } else {
      ++i;
    }
  }
}
