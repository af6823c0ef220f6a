// Picture sizes: what --size takes and refuses, the picture fitted to a
// desktop, the shadow map's size and the layouts in the window.
#include "content/picture_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each size is 16k x 9k; 656x369 is k = 41. Both ends of the range are included, and the separator
// may be a small or a capital x.
TEST(PictureSize, TakesExactSixteenByNineSizesInTheRange) {
  const struct {
    const char* text;
    int width, height;
  } cases[] = {{"640x360", 640, 360},     {"800x450", 800, 450}, {"1600X900", 1600, 900},
               {"1920x1080", 1920, 1080}, {"656x369", 656, 369}, {"3840x2160", 3840, 2160}};
  for (const auto& c : cases) {
    PictureSize size;
    std::string error;
    ASSERT_TRUE(parsePictureSize(c.text, "--size", &size, &error)) << c.text << ": " << error;
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
  }
}

// Text that does not parse, including a number too large to hold, gets the format message. 1366
// fails because 1366 / 16 is not whole. 624x351 (k = 39) and 4096x2304 (k = 256) have the right
// shape, so only the range can refuse them; 0x0 is also left to the range check.
TEST(PictureSize, RefusesWithAReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"1920", "wants WIDTHxHEIGHT"},
      {"x1080", "wants WIDTHxHEIGHT"},
      {"1920x", "wants WIDTHxHEIGHT"},
      {"1920x1080p", "wants WIDTHxHEIGHT"},
      {"-640x-360", "wants WIDTHxHEIGHT"},
      {" 640x360", "wants WIDTHxHEIGHT"},
      {"99999999999999999999x1", "wants WIDTHxHEIGHT"},
      {"1920x1200", "1920 wide is 1080 high"},
      {"1366x768", "a multiple of 16"},
      {"624x351", "from 640x360 to 3840x2160"},
      {"4096x2304", "from 640x360 to 3840x2160"},
      {"0x0", "from 640x360"},
  };
  for (const auto& c : cases) {
    PictureSize size;
    std::string error;
    EXPECT_FALSE(parsePictureSize(c.text, "--size", &size, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    EXPECT_NE(error.find("--size"), std::string::npos) << "names the option: " << error;
    // 800 is the width a new PictureSize starts with, so a refused text must not have written its
    // own width there.
    EXPECT_EQ(size.width, 800) << "left as it was";
  }
}

// The result is the largest 16k x 9k inside the desktop: 1366x768 allows k = 85 by either side,
// giving 1360x765. The 2560x1080 desktop is limited by its height, k = 120. The largest desktop is
// held to 3840x2160, and 10x10, where k would be 0, still gets 16x9.
TEST(PictureSize, DesktopsGetTheLargestPictureThatFits) {
  const struct {
    int desktopWidth, desktopHeight, width, height;
  } cases[] = {
      {1920, 1080, 1920, 1080}, {1920, 1200, 1920, 1080}, {2560, 1080, 1920, 1080},
      {1366, 768, 1360, 765},   {800, 600, 800, 450},     {7680, 4320, 3840, 2160},
      {10, 10, 16, 9},
  };
  for (const auto& c : cases) {
    const PictureSize p = fitPicture(c.desktopWidth, c.desktopHeight);
    EXPECT_EQ(p.width, c.width) << c.desktopWidth << "x" << c.desktopHeight;
    EXPECT_EQ(p.height, c.height) << c.desktopWidth << "x" << c.desktopHeight;
  }
}

// The widths 1120 and 1136 are neighbouring multiples of 16 and pin down the first change of size;
// the second lies between 1920 and 2560.
TEST(PictureSize, ShadowMapGrowsWithThePicture) {
  const struct {
    int width, map;
  } cases[] = {{640, 2048},  {800, 2048},  {1120, 2048}, {1136, 4096},
               {1600, 4096}, {1920, 4096}, {2560, 8192}, {3840, 8192}};
  for (const auto& c : cases) {
    PictureSize p;
    p.width = c.width;
    // Exact in integers, because every width in the table is a multiple of 16.
    p.height = c.width * 9 / 16;
    EXPECT_EQ(shadowMapSize(p), c.map) << c.width;
  }
}

TEST(PictureSize, LayoutsPlaceThePictureInItsWindow) {
  PictureSize reference;
  DisplayConfig c;
  // The default picture must reproduce the default window and target, so the two sets of defaults
  // have to be changed together.
  layOutLetterboxed(reference, &c);
  const DisplayConfig defaults;
  EXPECT_EQ(c.windowWidth, defaults.windowWidth);
  EXPECT_EQ(c.windowHeight, defaults.windowHeight);
  EXPECT_EQ(c.targetWidth, defaults.targetWidth);
  EXPECT_EQ(c.targetHeight, defaults.targetHeight);

  PictureSize hd;
  hd.width = 1920;
  hd.height = 1080;
  // 1080 plus two bars of 180 is 1440. The same config is passed on to the later layouts, so each
  // has to overwrite the sizes left by the one before.
  layOutLetterboxed(hd, &c);
  EXPECT_EQ(c.windowHeight, 1440) << "bars of a sixth of the picture, as at 800 x 450";
  layOutWindowed(hd, &c);
  EXPECT_EQ(c.windowWidth, 1920);
  EXPECT_EQ(c.windowHeight, 1080);
  EXPECT_EQ(c.fullscreen, 0);
  layOutDesktop(2560, 1440, &c);
  EXPECT_EQ(c.windowWidth, 2560);
  EXPECT_EQ(c.windowHeight, 1440);
  EXPECT_EQ(c.targetWidth, 2560);
  EXPECT_EQ(c.targetHeight, 1440);
  EXPECT_EQ(c.fullscreen, 1);
  EXPECT_EQ(c.fieldOfView, defaults.fieldOfView) << "only the sizes and the switch change";
}

}  // namespace
