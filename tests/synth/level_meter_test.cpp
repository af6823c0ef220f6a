// Level meters measured side by side against one meter after another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/dsp/level_meter.h"

namespace {

// Meters counts that fill one lane group, leave a ragged one and need two;
// block lengths with odd tails.
TEST(LevelMeters, SideBySideMatchOneMeterAtATime) {
  for (int count : {1, 5, 17}) {
    for (int n : {1, 77, 128}) {
      std::vector<synth::LevelMeter> together(count), alone(count);
      std::vector<std::vector<float>> buffers(count, std::vector<float>(2 * n));
      std::vector<synth::LevelMeter*> meters(count);
      std::vector<const float*> inputs(count);
      for (int k = 0; k < count; ++k) {
        together[k].level[0] = 0.05f * float(k % 4);
        together[k].level[1] = 0.3f;
        alone[k] = together[k];
        for (int i = 0; i < 2 * n; ++i)
          buffers[k][i] = 0.4f * float(std::sin(0.01 * (k + 1) * i)) * (i % 3 == 0 ? -1 : 1);
        meters[k] = &together[k];
        inputs[k] = buffers[k].data();
      }
      synth::measureLevels(meters.data(), inputs.data(), count, n);
      for (int k = 0; k < count; ++k) {
        alone[k].measure(buffers[k].data(), n);
        EXPECT_EQ(together[k].level[0], alone[k].level[0]) << count << " meters, n " << n;
        EXPECT_EQ(together[k].level[1], alone[k].level[1]) << count << " meters, n " << n;
      }
    }
  }
}

}  // namespace
