// 3-D simplex noise in the public-domain reference formulation.
//
// The skew constants, the floor rule (0 and negative whole numbers map one
// lower) and the corner table are kept exactly as the reference has them:
// the noise volume of the textures depends on them bit for bit.
#include "content/random.h"

#include <cstdint>

namespace {

// Ken Perlin's reference permutation of 0..255, stored twice so that the
// nested look-ups never need a second mask.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PermutationTable {
  uint8_t p[512];
  PermutationTable() {
    for (int i = 0; i < 512; ++i) p[i] = kPermutation[i & 255];
  }
};

const PermutationTable perm;

constexpr double kSkew = 0.333333333;
constexpr double kUnskew = 0.166666667;
constexpr double kUnskew2 = 0.333333334;
constexpr double kUnskew3 = 0.500000001;
constexpr float kRadius = 0.6f;

// trunc for positive values, one lower otherwise (so floor(0) is -1).
int noiseFloor(double v) {
  int t = static_cast<int>(v);
  return v > 0 ? t : t - 1;
}

// The reference gradient ((h & 1 ? -u : u) + (h & 2 ? -v : v) with u, v
// picked from x, y, z by h) as coefficients, so that a random hash costs no
// mispredicted branch. Adding the third, zero term leaves every sum exact.
struct GradientTable {
  float gx[16], gy[16], gz[16];
  GradientTable() {
    for (int h = 0; h < 16; ++h) {
      float c[3] = {0, 0, 0};
      const int u = h < 8 ? 0 : 1;
      const int v = h < 4 ? 1 : (h == 12 || h == 14 ? 0 : 2);
      c[u] += (h & 1) ? -1.0f : 1.0f;
      c[v] += (h & 2) ? -1.0f : 1.0f;
      gx[h] = c[0];
      gy[h] = c[1];
      gz[h] = c[2];
    }
  }
};

const GradientTable gradients;

float corner(int hash, float x, float y, float z) {
  const int h = hash & 15;
  float t = kRadius - x * x - y * y - z * z;
  t = t < 0 ? 0.0f : t;  // outside the kernel: no contribution
  t *= t;
  return t * t * (gradients.gx[h] * x + gradients.gy[h] * y + gradients.gz[h] * z);
}

}  // namespace

const uint8_t* simplexPermutation() {
  return perm.p;
}

float simplexNoise(float x, float y, float z) {
  const double s = (static_cast<double>(x) + y + z) * kSkew;
  const int i = noiseFloor(x + s);
  const int j = noiseFloor(y + s);
  const int k = noiseFloor(z + s);
  const double t = (i + j + k) * kUnskew;
  const float x0 = static_cast<float>(x - (i - t));
  const float y0 = static_cast<float>(y - (j - t));
  const float z0 = static_cast<float>(z - (k - t));

  // The reference's corner table, written as comparisons so that it costs no
  // branch: the second corner steps along the largest offset, the third
  // along all but the smallest (ties resolved exactly as the table does).
  const int xy = x0 >= y0, yz = y0 >= z0, xz = x0 >= z0;
  const int i1 = xy & xz;
  const int j1 = (!xy) & yz;
  const int k1 = 1 - i1 - j1;
  const int i2 = xy | xz;
  const int j2 = (!xy) | yz;
  const int k2 = 2 - i2 - j2;

  const float x1 = static_cast<float>(x0 - i1 + kUnskew);
  const float y1 = static_cast<float>(y0 - j1 + kUnskew);
  const float z1 = static_cast<float>(z0 - k1 + kUnskew);
  const float x2 = static_cast<float>(x0 - i2 + kUnskew2);
  const float y2 = static_cast<float>(y0 - j2 + kUnskew2);
  const float z2 = static_cast<float>(z0 - k2 + kUnskew2);
  const float x3 = static_cast<float>(x0 - 1 + kUnskew3);
  const float y3 = static_cast<float>(y0 - 1 + kUnskew3);
  const float z3 = static_cast<float>(z0 - 1 + kUnskew3);

  const int ii = i & 255, jj = j & 255, kk = k & 255;
  const uint8_t* p = perm.p;
  const float n0 = corner(p[ii + p[jj + p[kk]]], x0, y0, z0);
  const float n1 = corner(p[ii + i1 + p[jj + j1 + p[kk + k1]]], x1, y1, z1);
  const float n2 = corner(p[ii + i2 + p[jj + j2 + p[kk + k2]]], x2, y2, z2);
  const float n3 = corner(p[ii + 1 + p[jj + 1 + p[kk + 1]]], x3, y3, z3);
  return 32.0f * (n0 + n1 + n2 + n3);
}
