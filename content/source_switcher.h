// The cut-and-fade logic shared by the camera switchers and the value
// switcher: an ordered list of sources, the one in use, the one being faded
// in and the blend window.
//
// The fade fraction is deliberately not clamped: on the frame on which it
// first reaches or passes 1 the weights are used as they are, and only then
// is the new source handed over.
#pragma once

#include "base/math.h"
#include "base/ptr_list.h"

template <typename Source, typename Result>
class SourceSwitcher {
 public:
  SourceSwitcher() { cursor.begin(entries); }
  SourceSwitcher(const SourceSwitcher&) = delete;
  SourceSwitcher& operator=(const SourceSwitcher&) = delete;

  void addEntry(Source* s) { entries.append(s); }

  // Back to the first entry; it is not started, so a path plays on its own
  // clock from show time 0.
  void reset() {
    cursor.begin(entries);
    current = static_cast<Source*>(cursor.next());
    next = nullptr;
  }

  // Moves on to the entry after the cursor (the first one after the last),
  // fading over `duration` seconds; a duration of exactly 0 is a cut.
  void switchNext(double t, double duration, double offset) {
    // Tested on the node, not the data: an entry may be absent (a path that
    // failed to load) without being the end of the list.
    if (!cursor.current) cursor.restart();
    next = static_cast<Source*>(cursor.next());
    if (next) {
      next->start(t, offset);
      blendStart = static_cast<float>(t);
      blendEnd = static_cast<float>(t + duration);
    }
    if (duration == 0.0) {
      current = next;
      next = nullptr;
    }
  }

  // Moves on to entry `index` (counted from 0), as switchNext does when the
  // cursor stands right before it. An index past the end goes to the first.
  void switchTo(uint32_t index, double t, double duration, double offset) {
    cursor.restart();
    for (uint32_t i = 0; i < index && cursor.current; ++i) cursor.next();
    switchNext(t, duration, offset);
  }

  Result evaluate(double t, double dt) {
    if (!current) return Result();
    float f = 0;
    if (next) f = static_cast<float>((t - blendStart) / (blendEnd - blendStart));
    Result a = current->value(t, dt);
    if (f > 0) a = blend(a, next->value(t, dt), f);
    if (f >= 1) {
      current = next;
      next = nullptr;
    }
    return a;
  }

  float blendStart = 0;  // show time the running fade began
  float blendEnd = 0;    // show time it ends
  Source* current = nullptr;
  Source* next = nullptr;  // absent when no fade runs
  PtrListCursor cursor;    // the entry after which the next switch continues
  PtrList entries;         // one source may stand in it more than once

 private:
  static float blend(float a, float b, float f) { return a * (1 - f) + b * f; }
  static Vec4 blend(const Vec4& a, const Vec4& b, float f) {
    return Vec4(a.x * (1 - f) + b.x * f, a.y * (1 - f) + b.y * f, a.z * (1 - f) + b.z * f,
                a.w * (1 - f) + b.w * f);
  }
};
