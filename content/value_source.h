// The interface of every animated value and point of the show.
//
// Three operations in a fixed order: `trigger` (a pulse from the timeline),
// `value` (the value at show time t with frame step dt) and `start` (become
// active at show time t, playing from the object's own time `offset`).
// Sources are created at start-up, wired by plain pointers and live for the
// whole run.
#pragma once

#include "base/math.h"

class ValueSource {
 public:
  virtual void trigger(double /*t*/) {}
  virtual float value(double t, double dt) = 0;
  virtual void start(double /*t*/, double /*offset*/) {}
  virtual ~ValueSource() = default;
};

class VectorSource {
 public:
  virtual void trigger(double /*t*/) {}
  virtual Vec4 value(double t, double dt) = 0;
  virtual void start(double /*t*/, double /*offset*/) {}
  virtual ~VectorSource() = default;
};
