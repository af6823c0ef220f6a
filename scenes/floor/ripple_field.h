// The integer water ripples under the floor: the classic two-buffer wave
// recurrence on a 64 x 64 grid, one cell per floor tile.
//
// Each update turns the older buffer into the next generation (half the sum
// of the current buffer's four neighbours minus the older value, damped by a
// twelfth) and swaps the two. Integer heights keep the recurrence exact. The
// first and last rows are never updated; the cells at the ends of the other
// rows take their left or right neighbour from the next or previous row.
// The generations follow show time, not frames.
#pragma once

#include <cstdint>

class RippleField {
 public:
  static constexpr int kSize = 64;
  static constexpr int kCells = kSize * kSize;
  static constexpr int32_t kMaxHeight = 300000;
  static constexpr float kFloorSize = 4000.0f;  // the floor the field lies under
  static constexpr float kFloorMin = -2000.0f;  // its lower x and z
  // The waves were made for one generation per frame at 60 fps.
  static constexpr double kGenerationsPerSecond = 60;
  // A longer stall than a second of generations is not caught up: the
  // damping has flattened the waves by then anyway.
  static constexpr int kMaxGenerationsPerAdvance = 60;

  RippleField();

  // Raises the cell under (x, z) by trunc(100000 * strength), up to
  // kMaxHeight; there is no lower limit. A point off the floor
  // (outside [-2000, 2000) in x or z) disturbs nothing.
  void disturb(float x, float z, float strength);
  // One generation; the new heights are current() afterwards.
  void update();
  // The generations due after `seconds` more of show time, at
  // kGenerationsPerSecond: frames of any length keep the waves' speed.
  // Returns how many ran (none for a frame without time).
  int advance(double seconds);

  // Cell row (from x) and column (from z) of a point on the floor; false for
  // a point off it.
  static bool cellOf(float x, float z, int* row, int* column);

  const int32_t* current() const { return current_; }
  const int32_t* older() const { return older_; }
  int32_t height(int row, int column) const { return current_[row * kSize + column]; }

 private:
  int32_t a_[kCells];
  int32_t b_[kCells];
  int32_t* current_ = a_;
  int32_t* older_ = b_;
  // Generations owed, in [-0.5, 0.5) after each advance: a 60 fps frame is
  // a hair over or under one generation, and must still run exactly one.
  double owed_ = 0;
};
