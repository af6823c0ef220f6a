// What the show's choreography asks of the boxes: single boxes let go from
// the tree, all of them freed, held again one by one, and the tree they hang
// on rebuilt or moved. The box-drop scene implements it; the show script
// only sees this.
#pragma once

#include <cstdint>

#include "base/math.h"

class BoxChoreography {
 public:
  virtual ~BoxChoreography() = default;
  virtual int32_t boxCount() const = 0;
  // The box's tracked centre.
  virtual Vec4 boxCentre(int32_t box) const = 0;
  // Frees one box (it falls) and appends it to the free pool.
  virtual void releaseBox(int32_t box) = 0;
  // Frees every box; the pool then holds all of them in index order.
  virtual void releaseAll() = 0;
  // State 0 holds a box at its tree target without touching the pool.
  virtual void setBoxState(int32_t box, float state) = 0;
  // Every box gets its target on the tree.
  virtual void placeOnTree() = 0;
  // Moves the tree's skeleton (and so the targets of a later placeOnTree).
  virtual void translateTree(const Vec4& offset) = 0;
};
