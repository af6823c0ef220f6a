// The ripple recurrence and its disturbances.
#include "scenes/floor/ripple_field.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double kHeightPerStrength = 100000.0;
constexpr int32_t kDamping = 12;  // a twelfth of each new height is lost
}  // namespace

RippleField::RippleField() {
  std::memset(a_, 0, sizeof a_);
  std::memset(b_, 0, sizeof b_);
}

bool RippleField::cellOf(float x, float z, int* row, int* column) {
  const float max = kFloorMin + kFloorSize;
  if (!(x >= kFloorMin && x < max && z >= kFloorMin && z < max)) return false;
  // A point just below the far edge can round up to the cell past it.
  const int r = static_cast<int>((x - kFloorMin) / kFloorSize * kSize);
  const int c = static_cast<int>((z - kFloorMin) / kFloorSize * kSize);
  *row = r < kSize ? r : kSize - 1;
  *column = c < kSize ? c : kSize - 1;
  return true;
}

void RippleField::disturb(float x, float z, float strength) {
  int row, column;
  if (!cellOf(x, z, &row, &column)) return;
  int32_t& cell = current_[row * kSize + column];
  // In double, so that any strength stays representable until the limit.
  double raised = cell + std::trunc(kHeightPerStrength * strength);
  if (raised > kMaxHeight) raised = kMaxHeight;
  if (raised < INT32_MIN) raised = INT32_MIN;
  cell = static_cast<int32_t>(raised);
}

void RippleField::update() {
  const int32_t* now = current_;
  int32_t* next = older_;
  for (int i = kSize; i < kCells - kSize; ++i) {
    const int32_t v = ((now[i + kSize] + now[i - kSize] + now[i - 1] + now[i + 1]) >> 1) - next[i];
    next[i] = v - v / kDamping;
  }
  older_ = current_;
  current_ = next;
}

int RippleField::advance(double seconds) {
  owed_ += seconds * kGenerationsPerSecond;
  int due = static_cast<int>(std::floor(owed_ + 0.5));
  owed_ -= due;
  if (due > kMaxGenerationsPerAdvance) {
    due = kMaxGenerationsPerAdvance;
    owed_ = 0;
  }
  for (int i = 0; i < due; ++i) update();
  return due;
}
