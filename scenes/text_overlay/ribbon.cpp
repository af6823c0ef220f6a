// Rows of the ribbon strip.
#include "scenes/text_overlay/ribbon.h"

#include <algorithm>

namespace {

// A quarter of full white at the front, nothing one unit of progress later.
float fadeBehindFront(float rawProgress, float u) {
  return std::max(0.0f, 1.0f - (rawProgress - u)) * 0.25f;
}

}  // namespace

int ribbonRows(float progress, float rawProgress, RibbonRow* rows) {
  progress = std::min(progress, 1.0f);
  const int n = static_cast<int>(progress * kRibbonSegments + 1);
  if (n <= 1) return 0;
  const float s = progress / static_cast<float>(n - 1);
  // The first row keeps the whole-line fade on its off-path side.
  const float u1 = std::min(s, 1.0f);
  const float a0 = std::max(0.0f, 1.0f - rawProgress) * 0.25f;
  const float a1 = fadeBehindFront(rawProgress, u1);
  rows[0] = RibbonRow{0.0f, a0, a1};
  rows[1] = RibbonRow{u1, a0, a1};
  int count = 2;
  float u = u1;
  for (int i = 0; i < n - 1; ++i) {
    u += s;
    const float a = fadeBehindFront(rawProgress, u);
    u = std::min(u, 1.0f);
    rows[count++] = RibbonRow{u, a, a};
  }
  return count;
}
