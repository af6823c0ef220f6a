// The ripple recurrence on small hand-computed cases, the disturbance's
// limit, where splashes land, and generations that follow show time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scenes/floor/ripple_field.h"

namespace {

constexpr int kN = RippleField::kSize;

// Heights of the 3 x 3 cells around (row, column), row by row.
void expectAround(const int32_t* field, int row, int column, const int32_t (&expected)[9],
                  const char* what) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      EXPECT_EQ(field[(row + dr) * kN + column + dc], expected[(dr + 1) * 3 + dc + 1])
          << what << " at (" << dr << ", " << dc << ")";
}

TEST(RippleField, SplashSpreadsAsTheRecurrenceSays) {
  RippleField field;
  field.disturb(0, 0, 1.0f);  // the floor's centre: cell (32, 32)
  expectAround(field.current(), 32, 32, {0, 0, 0, 0, 100000, 0, 0, 0, 0}, "disturbed");

  // Neighbours: (100000 >> 1) - 0 = 50000, less a twelfth (4166).
  field.update();
  expectAround(field.current(), 32, 32, {0, 45834, 0, 45834, 0, 45834, 0, 45834, 0}, "first");
  expectAround(field.older(), 32, 32, {0, 0, 0, 0, 100000, 0, 0, 0, 0}, "kept");

  // Centre: (4 * 45834 >> 1) - 100000 = -8332, less a twelfth toward zero
  // (-694): -7638. Diagonals: (2 * 45834 >> 1) - 0 = 45834 - 3819. The
  // neighbours see only zeros around them.
  field.update();
  expectAround(field.current(), 32, 32, {42015, 0, 42015, 0, -7638, 0, 42015, 0, 42015}, "second");
  EXPECT_EQ(field.height(30, 32), 21008);  // (45834 >> 1) - 1909
}

TEST(RippleField, NegativeHeightsShiftArithmetically) {
  RippleField field;
  field.disturb(0, 0, -1.0f / 1024);  // trunc(-97.65625) = -97
  EXPECT_EQ(field.height(32, 32), -97);
  field.update();
  // -97 >> 1 = -49 (a division would give -48); -49 - (-49 / 12) = -45.
  EXPECT_EQ(field.height(31, 32), -45);
  EXPECT_EQ(field.height(32, 33), -45);
}

TEST(RippleField, DisturbanceIsLimitedFromAbove) {
  RippleField field;
  field.disturb(0, 0, 2.5f);
  EXPECT_EQ(field.height(32, 32), 250000);
  field.disturb(0, 0, 10.5f);
  EXPECT_EQ(field.height(32, 32), RippleField::kMaxHeight);
  field.disturb(0, 0, 1e30f);
  EXPECT_EQ(field.height(32, 32), RippleField::kMaxHeight);
  field.disturb(0, 0, -5.0f);
  EXPECT_EQ(field.height(32, 32), -200000);
}

TEST(RippleField, SplashesLandInTheCellUnderThem) {
  struct Case {
    float x, z;
    bool onFloor;
    int row, column;
  } cases[] = {
      {0, 0, true, 32, 32},
      {-2000, -2000, true, 0, 0},
      {1999.99f, 1999.99f, true, 63, 63},
      {1999.9999f, -1000, true, 63, 16},  // rounds to 2000 inside the division
      {-1000, 500, true, 16, 40},
      {-7.8125f, 7.8125f, true, 31, 32},
      {2000, 0, false, 0, 0},
      {0, -2000.5f, false, 0, 0},
      {-2500, 2500, false, 0, 0},
  };
  for (const Case& k : cases) {
    int row = -1, column = -1;
    EXPECT_EQ(RippleField::cellOf(k.x, k.z, &row, &column), k.onFloor) << k.x << ", " << k.z;
    if (k.onFloor) {
      EXPECT_EQ(row, k.row) << k.x;
      EXPECT_EQ(column, k.column) << k.z;
    }
    RippleField field;
    field.disturb(k.x, k.z, 1.0f);
    int32_t total = 0;
    for (int i = 0; i < RippleField::kCells; ++i) total += field.current()[i];
    EXPECT_EQ(total, k.onFloor ? 100000 : 0) << k.x << ", " << k.z;
  }
}

TEST(RippleField, FirstAndLastRowsNeverChange) {
  RippleField field;
  // A ripple next to the first row and one in the last row itself.
  field.disturb(-2000 + 62.5f * 1.5f, 0, 1.0f);   // row 1
  field.disturb(-2000 + 62.5f * 63.5f, 0, 1.0f);  // row 63
  for (int i = 0; i < 20; ++i) field.update();
  for (int c = 0; c < kN; ++c) EXPECT_EQ(field.height(0, c), 0) << c;
  // The last row only ever holds its own disturbance, in one of the buffers.
  for (int c = 0; c < kN; ++c) {
    EXPECT_EQ(field.height(63, c), c == 32 ? 100000 : 0) << c;
  }
  EXPECT_NE(field.height(1, 32), 0);
}

bool sameField(const RippleField& a, const RippleField& b) {
  return std::memcmp(a.current(), b.current(), sizeof(int32_t) * RippleField::kCells) == 0 &&
         std::memcmp(a.older(), b.older(), sizeof(int32_t) * RippleField::kCells) == 0;
}

// A show second of frames at each rate, the frame times as a capture
// computes them (frame n at n / fps): every rate that divides 60 ends each
// of its frames on exactly the 60 fps field, and a 60 fps frame always runs
// exactly one generation however its length rounds.
TEST(RippleField, GenerationsFollowShowTimeAtAnyFrameRate) {
  RippleField reference;
  reference.disturb(0, 0, 1.0f);
  std::vector<RippleField> byRate(4, reference);
  const int rates[] = {60, 30, 15, 10};
  for (int n = 1; n <= 60; ++n) {
    EXPECT_EQ(reference.advance(n / 60.0 - (n - 1) / 60.0), 1) << n;
    for (int r = 0; r < 4; ++r) {
      const int per = 60 / rates[r];
      if (n % per != 0) continue;
      const int k = n / per;
      const double dt = static_cast<double>(k) / rates[r] - static_cast<double>(k - 1) / rates[r];
      EXPECT_EQ(byRate[r].advance(dt), per) << rates[r] << " fps, frame " << k;
      EXPECT_TRUE(sameField(byRate[r], reference)) << rates[r] << " fps at " << n << " / 60 s";
    }
  }
}

TEST(RippleField, FramesWithoutTimeOrLongStallsRunWhatTheyOwe) {
  RippleField field;
  EXPECT_EQ(field.advance(0), 0);
  // Uneven frames of a live show: the odd fractions add up.
  int total = 0;
  for (int i = 0; i < 30; ++i) total += field.advance(0.025);
  EXPECT_EQ(total, 45);
  EXPECT_EQ(field.advance(10.0), RippleField::kMaxGenerationsPerAdvance);
  EXPECT_EQ(field.advance(1 / 60.0), 1) << "nothing owed after a stall";
}

}  // namespace
