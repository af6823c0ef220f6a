// PNG files as the stills and the test images are written: a file that
// starts as PNG says so and carries the picture's size and format, the same
// pixels give the same bytes, and a file that cannot be made is refused
// with the system's reason and leaves nothing behind.
#include "platform/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t bigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

std::vector<uint8_t> gradient(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
  return rgba;
}

std::string tempPath(const char* name) {
  return "/tmp/png-file-" + std::to_string(getpid()) + "-" + name;
}

TEST(PngFile, WritesAnRgbaPictureOfItsSize) {
  const std::string path = tempPath("a.png");
  const std::vector<uint8_t> rgba = gradient(37, 5);
  const PngWriteResult r = writePngFile(path.c_str(), 37, 5, rgba.data());
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<uint8_t> bytes = readFile(path);
  unlink(path.c_str());
  ASSERT_GT(bytes.size(), 33u);
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(bigEndian(&bytes[16]), 37u);
  EXPECT_EQ(bigEndian(&bytes[20]), 5u);
  EXPECT_EQ(bytes[24], 8);  // bits per channel
  EXPECT_EQ(bytes[25], 6);  // colour type: RGBA
}

TEST(PngFile, SamePixelsGiveTheSameBytes) {
  const std::string a = tempPath("same-a.png");
  const std::string b = tempPath("same-b.png");
  const std::vector<uint8_t> rgba = gradient(64, 48);
  ASSERT_TRUE(writePngFile(a.c_str(), 64, 48, rgba.data()).ok);
  ASSERT_TRUE(writePngFile(b.c_str(), 64, 48, rgba.data()).ok);
  EXPECT_EQ(readFile(a), readFile(b));
  unlink(a.c_str());
  unlink(b.c_str());
}

TEST(PngFile, AFileThatCannotBeMadeIsRefusedWithTheReason) {
  const std::string path = tempPath("missing-folder") + "/a.png";
  const std::vector<uint8_t> rgba = gradient(4, 4);
  const PngWriteResult r = writePngFile(path.c_str(), 4, 4, rgba.data());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No such file or directory");
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(PngFile, ASizeLibpngRefusesIsReportedAndLeavesNoFile) {
  const std::string path = tempPath("empty.png");
  const PngWriteResult r = writePngFile(path.c_str(), 0, 0, nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
