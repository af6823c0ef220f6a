// Event tables as typed rows: each row says when it happens and what it
// does, the "what" a variant of small structs with named fields. One loop
// puts a table on the timeline; when a row comes due the timeline hands its
// action to the table's owner, to the overload of `handle` for that action:
//
//   int Owner::handle(const Action& action, double time, double step);
//
// A non-zero result finishes a continuous row, as for any timeline event.
// The rows must outlive the timeline (tables are static constants).
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "base/timeline.h"

struct EventTiming {
  double start = 0;  // show seconds
  double end = 0;    // continuous rows only
  double rate = 0;   // continuous rows: calls per second, 0 = every frame
  bool continuous = false;
};

// Fires once at `start`.
constexpr EventTiming at(double start) {
  return EventTiming{start, 0, 0, false};
}
// Called from `start` until `end`, every frame or `rate` times per second.
constexpr EventTiming during(double start, double end, double rate = 0) {
  return EventTiming{start, end, rate, true};
}

template <typename Action>
struct EventRow {
  EventTiming when;
  Action action;
};

template <typename Owner, typename Action>
int fireEventRow(double time, double step, uintptr_t owner, uintptr_t row, uintptr_t, uintptr_t) {
  Owner& o = *reinterpret_cast<Owner*>(owner);
  const auto& r = *reinterpret_cast<const EventRow<Action>*>(row);
  return std::visit([&](const auto& action) { return o.handle(action, time, step); }, r.action);
}

// Adds rows [first, first + count) in order; equal starts fire in this order.
template <typename Owner, typename Action>
void addEventRows(Timeline& timeline, Owner& owner, const EventRow<Action>* first, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const EventRow<Action>& row = first[i];
    timeline.add(fireEventRow<Owner, Action>, reinterpret_cast<uintptr_t>(&owner),
                 reinterpret_cast<uintptr_t>(&row), 0, 0,
                 row.when.continuous ? kEventContinuous : kEventOnce, row.when.start,
                 row.when.continuous ? row.when.end : 0, row.when.continuous ? row.when.rate : 0);
  }
}

template <typename Owner, typename Action, size_t N>
void addEventRows(Timeline& timeline, Owner& owner, const EventRow<Action> (&rows)[N]) {
  addEventRows(timeline, owner, rows, N);
}

// The row behind a timeline event laid by addEventRows (for tests).
template <typename Action>
const EventRow<Action>* eventRowOf(const TimelineEvent& event) {
  return reinterpret_cast<const EventRow<Action>*>(event.arg2);
}
