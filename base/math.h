// The small value types of all geometry: Vec4, Vec2 and the column-major Mat4.
//
// Right-handed, column vectors (M maps p to M*p), angles in degrees at this
// interface. Mat4 is stored exactly as glLoadMatrixf and matrix uniforms read
// it: element (row r, column c) at index 4c + r. Nothing here allocates.
#pragma once

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;

  Vec4() = default;
  // constexpr so that namespace-scope constants are ready before any other
  // static object's constructor reads them.
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Stores sqrt(x² + y² + z²) in w; w is the scratch lane of a direction.
  void length();
  // Scales x, y, z to unit length and sets w = 1; a vector of length exactly
  // 0 or 1 is left as it is with its length in w (no division by zero).
  void normalize();
};

struct Vec2 {
  float u = 0, v = 0;

  Vec2() = default;
  Vec2(float u_, float v_) : u(u_), v(v_) {}
};

// Degrees to radians, as a double so that sin/cos run in double precision.
constexpr double kDegToRad = 0.01745329251994;

struct Mat4 {
  float m[16];

  Mat4() { identity(); }

  void identity();
  float* data() { return m; }
  const float* data() const { return m; }

  Vec4 translation() const { return Vec4(m[12], m[13], m[14], 0); }
  Vec4 column(int c) const { return Vec4(m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]); }
  // Writes rows 0-2 of column c; the bottom row and v.w are left alone.
  void setColumn(int c, const Vec4& v);
  void setTranslation(float x, float y, float z);
  // Replaces the upper-left 3x3 block by Rz * Ry * Rx (X first); translation
  // and bottom row keep their values.
  void setRotation(float xDeg, float yDeg, float zDeg);
  void setRotation(const Vec4& degrees) { setRotation(degrees.x, degrees.y, degrees.z); }
  // Translation is always added; only the fourth output component uses v.w.
  Vec4 transform(const Vec4& v) const;
  // General inverse; the identity for a (nearly) singular matrix.
  Mat4 inverse() const;
};
