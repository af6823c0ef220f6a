// Vec4 and Mat4 operations.
#include "base/math.h"

#include <cmath>

void Vec4::length() {
  w = std::sqrt(x * x + y * y + z * z);
}

void Vec4::normalize() {
  length();
  // The exact comparison with 1 only saves work, while the one with 0 keeps 1 / w finite. A length
  // of 0.5 gives k = 2 and goes through the scaling below.
  if (w == 1.0f || w == 0.0f) return;
  float k = 1.0f / w;
  x *= k;
  y *= k;
  z *= k;
  w = 1.0f;
}

void Mat4::identity() {
  // The diagonal of a 4x4 array sits at indices 0, 5, 10 and 15, the multiples of 5, whether it is
  // read by rows or by columns.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Mat4::setColumn(int c, const Vec4& v) {
  // c must be 0 to 3, as nothing checks it. Column 3 holds the translation, so c = 3 writes the
  // same elements as setTranslation.
  m[4 * c] = v.x;
  m[4 * c + 1] = v.y;
  m[4 * c + 2] = v.z;
}

void Mat4::setTranslation(float x, float y, float z) {
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void Mat4::setRotation(float xDeg, float yDeg, float zDeg) {
  const double cx = std::cos(xDeg * kDegToRad), sx = std::sin(xDeg * kDegToRad);
  const double cy = std::cos(yDeg * kDegToRad), sy = std::sin(yDeg * kDegToRad);
  const double cz = std::cos(zDeg * kDegToRad), sz = std::sin(zDeg * kDegToRad);
  // R = Rz * Ry * Rx, written out row by row.
  const double r[3][3] = {
      {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
      {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
      {-sy, cy * sx, cy * cx},
  };
  // r is indexed by row first but m is stored by columns, hence 4 * col + row. A turn of 90
  // degrees about z has r[1][0] = 1, which lands in m[1], so transform takes the x axis to the y
  // axis. The products stay in double until this one rounding to float.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[4 * col + row] = static_cast<float>(r[row][col]);
}

Vec4 Mat4::transform(const Vec4& v) const {
  return Vec4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
              m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
              m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14],
              m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

Mat4 Mat4::inverse() const {
  // Adjugate from the 2x2 sub-determinants of the first and last two rows of
  // the memory read row by row. That reading is the transpose, whose inverse
  // read back the same way is the inverse we want.
  auto a = [this](int i, int j) { return m[4 * i + j]; };
  // s0 to s5 take the column pairs 01, 02, 03, 12, 13 and 23 of rows 0 and 1, and c0 to c5 the
  // same pairs of rows 2 and 3. The determinant multiplies each s by the c of the two other
  // columns, so s0 goes with c5.
  float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
  float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
  float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
  float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
  float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
  float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
  float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
  float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
  float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
  float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  Mat4 r;
  // r is still the identity its constructor set. The bound is absolute, so scale counts: scaling
  // three axes by 0.004 gives a determinant of 6.4e-8 and returns the identity, while 0.01 gives
  // 1e-6 and is inverted.
  if (std::fabs(det) <= 1.1920929e-7f) return r;
  const float k = 1.0f / det;
  const float adj[16] = {
      a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3,  -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3,
      a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3,  -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3,
      -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1,
      -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1,
      a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0,  -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0,
      a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0,  -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0,
      -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0,
      -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0,
  };
  // For a pure translation by 5 in x, a(3, 0) is 5, so c1 = -5 and det = 1, and adj[12] becomes
  // -5, the opposite translation.
  for (int i = 0; i < 16; ++i) r.m[i] = adj[i] * k;
  return r;
}
