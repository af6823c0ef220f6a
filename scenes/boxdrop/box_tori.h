// The tori as the box drop sees them: where the ten wheels are, and where a
// gathered box's flare is registered as a spark. The torus scene's side of
// it is wired by the main program.
#pragma once

#include <cstdint>

#include "base/math.h"

struct ToriView {
  int32_t count = 0;
  Vec4* positions = nullptr;
  float* radii = nullptr;       // ring radius
  float* minorRadii = nullptr;  // tube radius
};

class BoxTori {
 public:
  virtual void queryTori(ToriView* view) = 0;
  // Flare `flare` now rides on torus `torus`.
  virtual void addSpark(int32_t torus, int32_t flare) = 0;

 protected:
  ~BoxTori() = default;
};
