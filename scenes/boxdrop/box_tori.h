// The tori as the box drop sees them: where the ten wheels are, and where a
// gathered box's flare is registered as a spark. The show's come from the
// torus scene; tests give their own.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "scenes/torus/torus_scene.h"

struct ToriView {
  int32_t count = 0;
  const Vec4* positions = nullptr;
  const float* radii = nullptr;       // ring radius
  const float* minorRadii = nullptr;  // tube radius
};

class BoxTori {
 public:
  virtual void queryTori(ToriView* view) = 0;
  // Flare `flare` now rides on torus `torus`.
  virtual void addSpark(int32_t torus, int32_t flare) = 0;

 protected:
  ~BoxTori() = default;
};

class TorusSceneTori : public BoxTori {
 public:
  explicit TorusSceneTori(TorusScene& torus) : torus_(torus) {}
  void queryTori(ToriView* view) override {
    torus_.queryTori(&view->count, &view->positions, &view->radii, &view->minorRadii);
  }
  void addSpark(int32_t torus, int32_t flare) override { torus_.addSpark(torus, flare); }

 private:
  TorusScene& torus_;
};
