// The `.anm` loader's acceptance rules, CameraPath evaluation and cloning,
// and the shipped path archive as the camera set-up reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/resource_archive.h"
#include "content/camera_path.h"
#include "content/camera_setup.h"
#include "data/embedded.h"

namespace {

// One spline key as the file stores it: two 32-bit floats, time first, 8 bytes in all.
struct Pair {
  float time, value;
};

// Writes one channel: a 32-bit key count, then the pairs. The count is taken as given and not
// checked against `pairs`, so a test can write a header that lies about what follows.
void putBlock(std::vector<unsigned char>& b, uint32_t count, const std::vector<Pair>& pairs) {
  putU32(b, count);
  for (const Pair& p : pairs) {
    putF32(b, p.time);
    putF32(b, p.value);
  }
}

// Keys at times 0 to n - 1 with values scale * time, so a value read back at a whole time shows
// both the key and the channel it came from.
std::vector<Pair> ramp(int n, float scale) {
  std::vector<Pair> p;
  for (int i = 0; i < n; ++i) p.push_back({static_cast<float>(i), scale * i});
  return p;
}

// A whole file is the x, y and z blocks in that order, with nothing before or between them. The
// scales 1, 10 and 100 keep the channels apart: at time 2 the path reads (2, 20, 200). Unequal
// counts give a file whose blocks are each well formed but do not match.
std::vector<unsigned char> file(int nx, int ny, int nz) {
  std::vector<unsigned char> b;
  putBlock(b, nx, ramp(nx, 1));
  putBlock(b, ny, ramp(ny, 10));
  putBlock(b, nz, ramp(nz, 100));
  return b;
}

// The static flag mounts the archive once per process, and every test that reads shipped files
// calls this first, so those tests work alone or in any order.
void mountShippedPaths() {
  static bool mounted = false;
  if (!mounted) mountSizedArchive(pathArchive.bytes, pathArchive.size);
  mounted = true;
}

}  // namespace

TEST(LoadCameraPath, AcceptsEqualCountsAndReadsEachChannel) {
  const auto bytes = file(3, 3, 3);
  // Three 4-byte counts plus three channels of 8-byte keys make 12 + 24 * n bytes, here 84.
  ASSERT_EQ(bytes.size(), 12u + 24u * 3u);
  auto path = parseCameraPath(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(path);
  const Vec4 p = path->value(2, 0);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.z, 200);
  EXPECT_EQ(p.w, 1);
  // The channels are held as general value sources, so the cast is needed to reach the track
  // behind one. The track must have kPathKeySpare key slots beyond the three that were loaded.
  auto* x = dynamic_cast<TrackValue*>(path->x);
  ASSERT_TRUE(x && x->track);
  EXPECT_EQ(x->track->capacity, 3 + kPathKeySpare);
  EXPECT_EQ(x->track->mode, Wrap);
}

TEST(LoadCameraPath, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"counts 11, 11, 10", file(11, 11, 10)});
  auto shortY = file(4, 4, 4);
  // Keeps the whole x block (4 + 32) and the y count, but only 16 of the 32 bytes that this count
  // promises.
  shortY.resize(4 + 32 + 4 + 16);  // the y block stops halfway
  cases.push_back({"short y block", shortY});
  auto noZ = file(2, 2, 2);
  noZ.resize(4 + 16 + 4 + 16 + 2);  // the z count does not fit
  cases.push_back({"cut z count", noZ});
  std::vector<unsigned char> big;
  // All three blocks are complete and the counts agree, so only the limit on keys can refuse this
  // file. The last check of this test accepts 128, which puts the limit between the two.
  putBlock(big, 129, ramp(129, 1));
  putBlock(big, 129, ramp(129, 1));
  putBlock(big, 129, ramp(129, 1));
  cases.push_back({"129 keys", big});
  std::vector<unsigned char> lying;
  // 0x20000000 * 8 is 2^32, which is 0 in 32 bits. A length check done in that width would find
  // that no key bytes are needed and let the count through.
  putBlock(lying, 0x20000000u, {});  // count * 8 wraps a 32-bit product
  cases.push_back({"huge count", lying});
  cases.push_back({"empty", {}});
  const float nan = std::nanf("");
  // In turn: an equal time, a falling time, NaN in the first key and NaN in a middle key. Every
  // ordered comparison with NaN is false, so a loader that only refuses `time <= previous` would
  // accept the last two.
  for (const auto& bad : {std::vector<Pair>{{0, 1}, {1, 2}, {1, 3}},
                          {{0, 1}, {2, 2}, {1, 3}},
                          {{nan, 1}, {1, 2}, {2, 3}},
                          {{0, 1}, {nan, 2}, {2, 3}}}) {
    std::vector<unsigned char> b;
    putBlock(b, 3, ramp(3, 1));
    // The x and z blocks around it are good, so the refusal has to come from looking at the times
    // of y and not just those of the first channel.
    putBlock(b, 3, bad);  // the times of one channel fail to rise
    putBlock(b, 3, ramp(3, 1));
    cases.push_back({"times not rising", b});
  }
  for (const Case& c : cases) {
    EXPECT_FALSE(parseCameraPath(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) << c.what;
  }
  // The temporary vector lives until the end of the full expression, so its bytes are still there
  // while the parser reads them.
  EXPECT_TRUE(parseCameraPath(file(128, 128, 128).data(), 12 + 24 * 128));
}

// x keys at -2e38 and 2e38 once loaded and then evaluated to NaN between
// them; the loader refuses them and says which key of which channel.
TEST(LoadCameraPath, RefusesValuesWhoseCurveWouldOverflow) {
  std::vector<unsigned char> far;
  putBlock(far, 3, ramp(3, 1));
  // The step from the second key to the third is 4e38, beyond the largest float of about 3.4e38,
  // although each value fits by itself. The message counts keys from 1, so index 2 is reported as
  // key 3.
  putBlock(far, 3, {{0, 1}, {1, -2e38f}, {2, 2e38f}});
  putBlock(far, 3, ramp(3, 1));
  std::string error;
  EXPECT_FALSE(parseCameraPath(far.data(), static_cast<uint32_t>(far.size()), &error));
  EXPECT_NE(error.find("key 3 of the y channel"), std::string::npos) << error;
  EXPECT_NE(error.find("float range"), std::string::npos) << error;

  std::vector<unsigned char> wide;  // far apart, but the curve fits
  // Here the step is 3.2e38, just inside the float range, so a loader that refused values merely
  // for being large would fail this test.
  putBlock(wide, 2, {{0, -1.6e38f}, {1, 1.6e38f}});
  putBlock(wide, 2, ramp(2, 1));
  putBlock(wide, 2, ramp(2, 1));
  auto path = parseCameraPath(wide.data(), static_cast<uint32_t>(wide.size()), &error);
  ASSERT_TRUE(path) << error;
  // 1/32 is exact in binary, so the loop lands on t = 1 itself and both end keys are sampled along
  // with the curve between them.
  for (double t = 0; t <= 1; t += 1.0 / 32) EXPECT_TRUE(std::isfinite(path->value(t, 0).x)) << t;
}

TEST(CameraPath, StartMovesItsClock) {
  const auto bytes = file(5, 5, 5);
  auto path = parseCameraPath(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(path);
  // Own time is show time - 10 + 1, so show time 12 reads own time 3, where y is 30.
  path->start(10, 1);  // plays its own time 1 at show time 10
  EXPECT_EQ(path->value(10, 0).x, 1);
  EXPECT_EQ(path->value(12, 0).y, 30);
}

TEST(CameraPath, CloneShiftedMovesInTimeAndSpace) {
  const auto bytes = file(5, 5, 5);
  auto path = parseCameraPath(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(path);
  // Starting the source at 100 makes an inherited clock visible: the clone would then not be at
  // source time 2 when asked for time 3.
  path->start(100, 0);  // the clone starts with offset 0 whatever the source's
  auto copy = path->cloneShifted(1, 5, -5, 50);
  EXPECT_EQ(copy->offset, 0);
  const Vec4 p = copy->value(3, 0);  // source time 2
  EXPECT_EQ(p.x, 2 + 5);
  EXPECT_EQ(p.y, 20 - 5);
  EXPECT_EQ(p.z, 200 + 50);
}

// A path without channels can still be evaluated: the missing ones read as 0, and w stays 1 as for
// a loaded path.
TEST(CameraPath, AbsentComponentsGiveZero) {
  CameraPath empty;
  const Vec4 p = empty.value(3, 0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(p.w, 1);
}

TEST(ShippedPaths, DropcamCarriesItsKeys) {
  mountShippedPaths();
  uint32_t size = 0;
  ASSERT_TRUE(findFile("Dropcam.anm", &size));
  EXPECT_EQ(size, 60u);
  auto eye = loadCameraPath("Dropcam.anm");
  auto aim = loadCameraPath("DropcamAim.anm");
  ASSERT_TRUE(eye && aim);
  // These are the times of the first and last key. The last one must give its own value and not
  // wrap round to the first.
  const Vec4 a = eye->value(0.04, 0), b = eye->value(6.04, 0);
  EXPECT_FLOAT_EQ(a.x, 55.242f);
  EXPECT_FLOAT_EQ(a.y, 679.021f);
  EXPECT_FLOAT_EQ(a.z, 81.831f);
  EXPECT_FLOAT_EQ(b.x, 19.448f);
  EXPECT_FLOAT_EQ(b.y, 200.689f);
  EXPECT_FLOAT_EQ(b.z, 71.162f);
  const Vec4 c = aim->value(3.0, 0);
  EXPECT_FLOAT_EQ(c.x, 5.554f);
  EXPECT_FLOAT_EQ(c.y, 15.025f);
  EXPECT_FLOAT_EQ(c.z, 67.021f);
  EXPECT_FALSE(loadCameraPath("dropcam.anm"));  // names are case-sensitive
}

TEST(ShippedPaths, EveryFileHasItsKeyCountAndTimeSpan) {
  mountShippedPaths();
  struct Row {
    const char* name;
    uint32_t keys;
    float first, last;
  };
  const Row rows[] = {
      {"Dropcam.anm", 2, 0.04f, 6.04f},  {"DropcamAim.anm", 2, 0.04f, 6.04f},
      {"InvitesYou.anm", 11, 0, 20},     {"InvitesYouAim.anm", 11, 0, 20},
      {"InvitesYou.anm.org", 33, 0, 32}, {"InvitesYouAim.anm.org", 33, 0, 32},
      {"LogoIntro.anm", 11, 0, 40},      {"LogoIntroAim.anm", 11, 0, 40},
      {"TorusA.anm", 20, 0, 38},         {"TorusAaim.anm", 20, 0, 38},
      {"treecam2.anm", 14, 0, 52},       {"treecam2Aim.anm", 14, 0, 52},
      {"textDemoParty.anm", 7, 0, 24},   {"textInvitesYou.anm", 13, 0, 24},
      {"textDrelbo.anm", 7, 0, 24},      {"textNoOther.anm", 7, 0, 24},
      {"textNoWannabes.anm", 7, 0, 24},  {"textReclaim.anm", 7, 0, 24},
  };
  // For each row the size is checked before parsing, for instance 12 + 24 * 11 = 276 bytes for 11
  // keys. The three channels are then checked one by one, since each stores its own times.
  for (const Row& r : rows) {
    uint32_t size = 0;
    ASSERT_TRUE(findFile(r.name, &size)) << r.name;
    EXPECT_EQ(size, 12 + 24 * r.keys) << r.name;
    auto path = loadCameraPath(r.name);
    ASSERT_TRUE(path) << r.name;
    for (ValueSource* c : {path->x, path->y, path->z}) {
      const SplineTrack& t = *dynamic_cast<TrackValue*>(c)->track;
      ASSERT_EQ(t.count, r.keys) << r.name;
      EXPECT_FLOAT_EQ(t.keys[0].time, r.first) << r.name;
      EXPECT_FLOAT_EQ(t.keys[t.count - 1].time, r.last) << r.name;
      // Equal spacing, as the archive's table has it.
      const float step = (r.last - r.first) / (r.keys - 1);
      // Starts at 1 because each key is compared with the one before it. Fourteen keys over 0 to
      // 52, for example, have 13 gaps of 4.
      for (int i = 1; i < t.count; ++i)
        EXPECT_NEAR(t.keys[i].time - t.keys[i - 1].time, step, 1e-4) << r.name;
    }
  }
}

TEST(ShippedPaths, CameraSetUpStartsOnTheTreeAndEndsOnTheFixedPoints) {
  mountShippedPaths();
  ShowCamera camera;
  ASSERT_EQ(setupCameraPaths(camera), 0);
  CameraSwitcher& eyeSwitcher = camera.eye;
  CameraSwitcher& aimSwitcher = camera.aim;
  // A second, separately loaded copy serves as the reference. Its clock is never started, so show
  // time 5 is also its own time 5, and the exact comparison requires the switcher to run the tree
  // path unshifted too.
  auto tree = loadCameraPath("treecam2.anm");
  Vec4 eye, aim;
  evaluateCamera(camera, 5, 0.02, &eye, &aim);
  const Vec4 expected = tree->value(5, 0);
  EXPECT_EQ(eye.x, expected.x);
  EXPECT_EQ(eye.z, expected.z);
  EXPECT_EQ(eyeSwitcher.core.entries.count, 7u);
  EXPECT_EQ(aimSwitcher.core.entries.count, 7u);
  // Six cuts reach the fixed points.
  for (int i = 0; i < 6; ++i) {
    // Eye and aim are separate lists of seven, so both must be advanced together to stay on
    // matching entries. Six steps from entry 0 end on entry 6, the last, at time 15, before the
    // evaluation at 20.
    eyeSwitcher.switchNext(10 + i, 0, 0);
    aimSwitcher.switchNext(10 + i, 0, 0);
  }
  evaluateCamera(camera, 20, 0.02, &eye, &aim);
  EXPECT_EQ(eye.y, 60);
  EXPECT_EQ(eye.z, -250);
  EXPECT_EQ(aim.y, 120);
  // The list repeats InvitesYou: entries 1 and 3 are the same object.
  EXPECT_EQ(eyeSwitcher.core.entries.at(1), eyeSwitcher.core.entries.at(3));
  // Compares pointers, so loading the same file twice would not pass.
  EXPECT_EQ(aimSwitcher.core.entries.at(1), aimSwitcher.core.entries.at(3));
}
