// Vec4 and Mat4: the exact cases callers rely on (no division by zero in
// normalize, rotation order, translation kept, singular inverse).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/math.h"

namespace {

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectNear(const Vec4& got, const Vec4& want, float tol = 1e-6f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
      r.m[4 * c + row] = s;
    }
  return r;
}

void expectIdentity(const Mat4& m, float tol) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, tol) << "index " << i;
}

struct NormalizeCase {
  Vec4 in;
  Vec4 out;
};

TEST(Vec4Test, NormalizeCases) {
  const NormalizeCase cases[] = {
      {{0, 0, 0, 5}, {0, 0, 0, 0}},            // zero stays zero, no division
      {{0, 0, 0, -3}, {0, 0, 0, 0}},           // w is scratch, not part of the length
      {{3, 0, 4, 7}, {0.6f, 0, 0.8f, 1}},      // scaled to unit length, w = 1
      {{0, -2, 0, 0}, {0, -1, 0, 1}},          // sign kept
      {{1e-30f, 0, 0, 0}, {1e-30f, 0, 0, 0}},  // square underflows to 0: left alone
  };
  for (const NormalizeCase& c : cases) {
    Vec4 v = c.in;
    v.normalize();
    SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    expectNear(v, c.out, 1e-6f);
  }
}

TEST(Vec4Test, NormalizeOfUnitVectorKeepsBits) {
  const Vec4 units[] = {{0, 1, 0, 9}, {0, 0, -1, 2}, {1, 0, 0, 0}};
  for (const Vec4& u : units) {
    Vec4 v = u;
    v.normalize();
    EXPECT_TRUE(sameBits(v.x, u.x) && sameBits(v.y, u.y) && sameBits(v.z, u.z));
    EXPECT_EQ(v.w, 1.0f);
  }
}

TEST(Vec4Test, LengthGoesIntoW) {
  Vec4 v(2, 3, 6, 100);
  v.length();
  EXPECT_EQ(v.w, 7.0f);
  EXPECT_EQ(v.x, 2.0f);
}

struct RotationCase {
  float x, y, z;  // degrees
  Vec4 in;
  Vec4 out;
};

// The combined cases tell Rz*Ry*Rx (X first) from the other orders.
TEST(Mat4Test, RotationCases) {
  const RotationCase cases[] = {
      {90, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},   {0, 0, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {0, 90, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},   {90, 0, 90, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {90, 90, 0, {0, 1, 0, 1}, {1, 0, 0, 1}},  {0, 90, 90, {1, 0, 0, 1}, {0, 0, -1, 1}},
      {180, 0, 0, {0, 1, 0, 1}, {0, -1, 0, 1}}, {-90, 0, 0, {0, 1, 0, 1}, {0, 0, -1, 1}},
  };
  for (const RotationCase& c : cases) {
    Mat4 m;
    m.setRotation(c.x, c.y, c.z);
    SCOPED_TRACE(testing::Message() << "angles " << c.x << " " << c.y << " " << c.z);
    expectNear(m.transform(c.in), c.out, 1e-6f);
  }
}

// Off the right angles every element of the block counts.
TEST(Mat4Test, RotationIsRzRyRxAtArbitraryAngles) {
  const float angles[][3] = {{30, 40, 50}, {-17, 123, 271}, {0.5f, -89, 0}};
  for (const auto& a : angles) {
    Mat4 rx, ry, rz, m;
    rx.setRotation(a[0], 0, 0);
    ry.setRotation(0, a[1], 0);
    rz.setRotation(0, 0, a[2]);
    m.setRotation(a[0], a[1], a[2]);
    const Mat4 want = multiply(rz, multiply(ry, rx));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want.m[i], 1e-6f) << a[0] << " index " << i;
    // Single-axis blocks against the written-out axis matrices.
    const double c = std::cos(a[0] * kDegToRad), s = std::sin(a[0] * kDegToRad);
    EXPECT_NEAR(rx.m[5], c, 1e-7);
    EXPECT_NEAR(rx.m[6], s, 1e-7);
    EXPECT_NEAR(rx.m[9], -s, 1e-7);
    EXPECT_NEAR(rx.m[10], c, 1e-7);
  }
}

TEST(Mat4Test, VectorFormOfSetRotationIgnoresW) {
  Mat4 a, b;
  a.setRotation(10, 20, 30);
  b.setRotation(Vec4(10, 20, 30, 999));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]);
}

TEST(Mat4Test, SetRotationKeepsTranslationAndBottomRow) {
  Mat4 m;
  m.setTranslation(5, 6, 7);
  m.m[3] = 0.25f;
  m.m[15] = 2;
  m.setRotation(30, 40, 50);
  expectNear(m.translation(), Vec4(5, 6, 7, 0), 0);
  EXPECT_EQ(m.m[3], 0.25f);
  EXPECT_EQ(m.m[7], 0.0f);
  EXPECT_EQ(m.m[15], 2.0f);
}

TEST(Mat4Test, SetColumnLeavesBottomRow) {
  Mat4 m;
  m.setColumn(1, Vec4(1, 2, 3, 4));
  expectNear(m.column(1), Vec4(1, 2, 3, 0), 0);
  m.setColumn(3, Vec4(8, 9, 10, 11));
  expectNear(m.translation(), Vec4(8, 9, 10, 0), 0);
  EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Mat4Test, TransformAddsTranslationWhateverW) {
  Mat4 m;
  m.setTranslation(10, 20, 30);
  expectNear(m.transform(Vec4(1, 2, 3, 0)), Vec4(11, 22, 33, 0), 0);
  expectNear(m.transform(Vec4(1, 2, 3, 2)), Vec4(11, 22, 33, 2), 0);
  // Only the fourth output reads the bottom row, and only it uses v.w.
  m.m[3] = 1;
  m.m[15] = 3;
  expectNear(m.transform(Vec4(1, 2, 3, 2)), Vec4(11, 22, 33, 7), 0);
}

struct SingularCase {
  float diagonal[4];
  bool invertible;
};

// The cut-off is |det| <= 2^-23, whatever the size of the single entries.
TEST(Mat4Test, InverseOfNearlySingularIsIdentity) {
  const SingularCase cases[] = {
      {{0.01f, 0.01f, 0.01f, 0.01f}, false},  // det 1e-8
      {{0.01f, 0.01f, 0.01f, 0.1f}, false},   // det 1e-7
      {{0.01f, 0.01f, 0.01f, 0.2f}, true},    // det 2e-7
      {{0, 1, 1, 1}, false},
      {{1000, 1000, 1e-14f, 1}, false},
  };
  for (const SingularCase& c : cases) {
    Mat4 m;
    for (int i = 0; i < 4; ++i) m.m[5 * i] = c.diagonal[i];
    m.m[12] = 4;  // a translation must not hide the singularity
    Mat4 inv = m.inverse();
    SCOPED_TRACE(testing::Message() << "diagonal " << c.diagonal[0] << " " << c.diagonal[3]);
    if (c.invertible) {
      expectIdentity(multiply(m, inv), 1e-5f);
    } else {
      expectIdentity(inv, 0);
    }
  }
}

TEST(Mat4Test, InverseUndoesRigidAndGeneralMatrices) {
  Mat4 rigid;
  rigid.setRotation(33, -71, 12);
  rigid.setTranslation(5, -600, 42);
  expectIdentity(multiply(rigid.inverse(), rigid), 1e-4f);
  expectIdentity(multiply(rigid, rigid.inverse()), 1e-4f);

  // Scale, shear and a projective bottom row: no rigid-transform shortcut.
  Mat4 general;
  const float values[16] = {2, 0.5f, 0, 0.1f, -1, 3, 0.25f, 0, 0, 1, 0.5f, 0.2f, 7, -2, 1, 1};
  std::memcpy(general.m, values, sizeof values);
  expectIdentity(multiply(general, general.inverse()), 1e-5f);
  expectIdentity(multiply(general.inverse(), general), 1e-5f);
}

}  // namespace
