// A point carried by a matrix, both owned elsewhere and read at every call:
// the source follows whatever is written into them later.
#pragma once

#include "content/value_source.h"

class TransformedPoint : public VectorSource {
 public:
  TransformedPoint(const Mat4* matrix, const Vec4* point) : matrix_(matrix), point_(point) {}
  // Zero while either is absent.
  Vec4 value(double, double) override {
    return matrix_ && point_ ? matrix_->transform(*point_) : Vec4();
  }

 private:
  const Mat4* matrix_;
  const Vec4* point_;
};
