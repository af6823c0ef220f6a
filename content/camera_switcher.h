// The eye and aim switchers: ordered paths that the show script cuts or
// cross-fades between, evaluated every frame for the scene camera.
#pragma once

#include "content/source_switcher.h"
#include "content/value_source.h"

class CameraSwitcher : public VectorSource {
 public:
  Vec4 value(double t, double dt) override { return core.evaluate(t, dt); }
  void reset() { core.reset(); }
  void switchNext(double t, double duration, double offset) {
    core.switchNext(t, duration, offset);
  }
  void switchTo(uint32_t index, double t, double duration, double offset) {
    core.switchTo(index, t, duration, offset);
  }
  void addEntry(VectorSource* s) { core.addEntry(s); }

  SourceSwitcher<VectorSource, Vec4> core;
};
