// Ring arithmetic of one streaming pass, against a fake device.
#include "sound/output/ring_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "sound/output/pcm_convert.h"

namespace {

// Stands in for the device with plain memory: a test moves cursor by hand, runs a pass, then reads
// back what landed in ring and how it was split.
class FakeRing : public RingDevice {
 public:
  uint32_t cursor = 0;
  bool refuseLock = false;
  int unlocks = 0;
  // Kept after the pass so a test can check the split, since the stream's own regions are out of
  // its reach.
  AudioRegions lastRegions;
  int16_t ring[kAudioRingBytes / 2] = {};

  uint32_t playCursor() override { return cursor; }
  bool lock(uint32_t offset, uint32_t bytes, AudioRegions* r) override {
    *r = AudioRegions();
    if (refuseLock) return false;
    // Offsets and sizes are in bytes, the ring in 16-bit samples. 736 bytes at 64992 give 65536 -
    // 64992 = 544 in the first region and the other 192 at the ring's start.
    uint32_t first = std::min(bytes, kAudioRingBytes - offset);
    r->first = ring + offset / 2;
    r->firstBytes = first;
    if (bytes > first) {
      r->second = ring;
      r->secondBytes = bytes - first;
    }
    lastRegions = *r;
    return true;
  }
  void unlock(const AudioRegions&) override { ++unlocks; }
};

// Writes a running count, one step per sample, so the ring shows the order
// in which samples arrived. Values stay exact through the conversion.
int countValue(int k) {
  // Stays within 1 to 30000: never 0, so a zero in the ring means unwritten, and below the
  // converter's limit of 32600. Dividing by 32768 is exact in float.
  return k % 30000 + 1;
}

struct CountingRender {
  std::vector<int> calls;
  int next = 0;
  static void render(void* context, float* frames, int count) {
    auto* self = static_cast<CountingRender*>(context);
    self->calls.push_back(count);
    // A frame is two samples, so next counts samples and advances by twice count.
    for (int i = 0; i < 2 * count; ++i) frames[i] = countValue(self->next++) / 32768.0f;
  }
};

struct Fixture {
  std::unique_ptr<FakeRing> device{new FakeRing};
  std::unique_ptr<RingStream> stream{new RingStream};
  CountingRender render;
  // The stream keeps a pointer to this fixture's render member, so the fixture must stay where it
  // was built.
  Fixture() { stream->reset(CountingRender::render, &render); }
};

TEST(RingStream, CursorMovedLessThanAnAlignmentStepRendersNothing) {
  Fixture f;
  for (uint32_t cursor : {0u, 4u, 31u}) {
    f.device->cursor = cursor;
    EXPECT_EQ(f.stream->pass(*f.device), 0u) << cursor;
  }
  EXPECT_TRUE(f.render.calls.empty());
  EXPECT_EQ(f.device->unlocks, 0);
  f.device->cursor = 33;  // rounded down to 32 bytes: 8 frames
  EXPECT_EQ(f.stream->pass(*f.device), 8u);
  f.device->cursor = 63;  // still within the same 32-byte step
  EXPECT_EQ(f.stream->pass(*f.device), 0u);
  EXPECT_EQ(f.render.calls, (std::vector<int>{8}));
}

TEST(RingStream, OneCallbackForTheWholeDistance) {
  Fixture f;
  // 3704 rounds down to 115 steps of 32 bytes, 3680. That is 920 frames or 1840 samples, so the
  // last value written is 1840.
  f.device->cursor = 3704;  // about 21 ms at 44100 Hz
  EXPECT_EQ(f.stream->pass(*f.device), 3680u / 4);
  EXPECT_EQ(f.render.calls, (std::vector<int>{920}));
  EXPECT_EQ(f.stream->writePosition(), 3680u);
  EXPECT_EQ(f.device->ring[0], 1);
  EXPECT_EQ(f.device->ring[3680 / 2 - 1], 1840);
  EXPECT_EQ(f.device->ring[3680 / 2], 0);  // not yet played: untouched
}

TEST(RingStream, AWrappedCursorSplitsTheDataOverTwoRegionsInOrder) {
  Fixture f;
  f.device->cursor = 65000;  // write position becomes 64992
  f.stream->pass(*f.device);
  // Samples rendered so far, 64992 / 2 = 32496, which is the index of the next one.
  const int before = f.render.next;
  f.device->cursor = 200;  // target 192, across the ring's end
  const uint32_t expected = (192 + 65536 - 64992) / 4;
  EXPECT_EQ(f.stream->pass(*f.device), expected);
  EXPECT_EQ(f.render.calls.back(), static_cast<int>(expected));
  EXPECT_EQ(f.device->lastRegions.firstBytes, 65536u - 64992u);
  EXPECT_EQ(f.device->lastRegions.secondBytes, 192u);
  // Samples continue from the end of the ring into its start.
  for (uint32_t i = 0; i < (65536 - 64992) / 2; ++i) {
    ASSERT_EQ(f.device->ring[64992 / 2 + i], countValue(before + static_cast<int>(i)));
  }
  for (uint32_t i = 0; i < 192 / 2; ++i) {
    ASSERT_EQ(f.device->ring[i], countValue(before + (65536 - 64992) / 2 + static_cast<int>(i)));
  }
  EXPECT_EQ(f.stream->writePosition(), 192u);
}

TEST(RingStream, AFullRingMinusOneStepIsOneCallback) {
  Fixture f;
  f.device->cursor = 64;
  f.stream->pass(*f.device);
  // A cursor behind the write position counts as having gone round: 32 - 64 + 65536 = 65504 bytes,
  // or 16376 frames.
  f.device->cursor = 32;  // almost a full turn
  EXPECT_EQ(f.stream->pass(*f.device), (65536u - 32u) / 4);
}

TEST(RingStream, ARefusedLockStillRendersAndDropsTheFrames) {
  Fixture f;
  f.device->refuseLock = true;
  f.device->cursor = 320;
  EXPECT_EQ(f.stream->pass(*f.device), 80u);
  EXPECT_EQ(f.render.calls, (std::vector<int>{80}));
  EXPECT_EQ(f.device->ring[0], 0);
  EXPECT_EQ(f.device->unlocks, 0);
  // The write position advances even though nothing was stored, so the next pass does not render
  // this stretch again.
  EXPECT_EQ(f.stream->writePosition(), 320u);
}

TEST(PcmConvert, ScalesRoundsAndClamps) {
  struct Case {
    float in;
    int16_t out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Input is scaled by 32768 and limited to 32600 either side: 1.0 hits the limit, while 0.99
  // gives 32440.32 and rounds to 32440. NaN must come out as 0.
  for (Case c :
       {Case{1.0f, 32600}, Case{-1.0f, -32600}, Case{0.5f, 16384}, Case{-0.5f, -16384},
        Case{0.0f, 0}, Case{0.99f, 32440}, Case{32599.4f / 32768, 32599},
        Case{0.5f / 32768, 0},  // half-way rounds to even
        Case{1.5f / 32768, 2}, Case{-1.5f / 32768, -2}, Case{0.6f / 32768, 1}, Case{3.0f, 32600},
        Case{-7.0f, -32600}, Case{inf, 32600}, Case{-inf, -32600}, Case{nan, 0}}) {
    EXPECT_EQ(floatToPcm16(c.in), c.out) << c.in;
  }
}

}  // namespace
