// The torus scene driven as the show drives it, without drawing: its own
// timeline, a stand-in for the box-drop scene it hands over to, the first
// flare instance, and the music levels chosen per frame by the test.
#pragma once

#include <cstdint>
#include <functional>

#include "base/timeline.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/torus/torus_scene.h"

// Records what the tori hand back.
class StandInBoxes : public Scene, public TorusHandOver {
 public:
  int32_t init() override { return 0; }
  int32_t update(double, double) override { return 0; }
  int32_t render(RenderPass) override { return 0; }
  void burstFromTorus(double t) override {
    ++bursts;
    burstTime = t;
  }
  int bursts = 0;
  double burstTime = 0;
};

struct TorusHarness {
  static constexpr double kStep = 1.0 / 60.0;
  // When the box drop switches the tori on.
  static constexpr double kSwitchOn = 59.22;

  // Sets the levels of one frame (all zero before the call).
  using Levels = std::function<void(double t)>;

  // init(drawing) on the scene; false when it failed.
  bool setUp(bool drawing);
  // Frames at 60 fps up to `t` (the frame loop's order: timeline, then the
  // updates), switching the tori on at kSwitchOn. `onFrame` runs after each
  // frame's updates.
  void runTo(double t, const std::function<void()>& onFrame = nullptr);

  Timeline timeline;
  TorusScene torus;
  StandInBoxes boxes;
  FlareScene flares;
  Levels levels;
  double now = 50.0;  // the spark handler's first moment
};
