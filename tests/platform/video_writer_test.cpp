// The video writer's bytes depend on the pictures and the sound alone: the
// same busy pictures, written after the heap was filled with different
// leftovers, give the same file, in every container. In the capture the
// renderer leaves the heap different on every run, so an encoder that reads
// memory it never wrote shows there as files that differ from run to run;
// threads that share an encoder's work unevenly show the same way.
#include "platform/video_writer.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;
constexpr int kFps = 10;
constexpr int kFrames = 30;

struct Container {
  VideoContainer container;
  const char* extension;
};

void PrintTo(const Container& c, std::ostream* os) {
  *os << c.extension;
}

class VideoWriterIn : public testing::TestWithParam<Container> {};

// A noisy floor with boxes crossing it at different speeds: enough motion
// and detail for the encoder's look-ahead and rate decisions to matter.
void paint(int frame, std::vector<uint8_t>* rgba) {
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = rgba->data() + 4 * (static_cast<size_t>(y) * kWidth + x);
      const int shade = static_cast<int>(seed >> 27) + (x + y + 3 * frame) % 64;
      p[0] = static_cast<uint8_t>(shade);
      p[1] = static_cast<uint8_t>(shade + 20);
      p[2] = static_cast<uint8_t>(shade + 40);
      p[3] = 255;
    }
  for (int box = 0; box < 6; ++box) {
    const int left = (40 + box * 97 + frame * (5 + 4 * box)) % (kWidth - 80);
    const int top = (30 + box * 61 + frame * (9 - box)) % (kHeight - 80);
    for (int y = top; y < top + 80; ++y)
      for (int x = left; x < left + 80; ++x) {
        uint8_t* p = rgba->data() + 4 * (static_cast<size_t>(y) * kWidth + x);
        p[0] = static_cast<uint8_t>(200 - 30 * box + (x - left));
        p[1] = static_cast<uint8_t>(60 + 25 * box);
        p[2] = static_cast<uint8_t>(y - top + 100);
      }
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's bytes, written while fresh allocations come filled with `fill`.
std::string writeWithHeapFill(VideoContainer container, int fill, const std::string& path) {
  mallopt(M_PERTURB, fill);
  VideoSettings settings;
  settings.container = container;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.fps = kFps;
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(kWidth) * kHeight);
  // A plain tone: enough for the audio encoder to have work.
  std::vector<int16_t> sound(2 * 44100 / kFps);
  for (size_t i = 0; i < sound.size(); ++i)
    sound[i] = static_cast<int16_t>((i / 2 * 37 % 400) * 20 - 4000);
  VideoWriter writer;
  bool ok = writer.open(path.c_str(), settings);
  for (int frame = 0; ok && frame < kFrames; ++frame) {
    paint(frame, &rgba);
    ok = writer.writeFrame(rgba.data()) && writer.writeAudio(sound.data(), 44100 / kFps);
  }
  ok = ok && writer.finish();
  mallopt(M_PERTURB, 0);
  EXPECT_TRUE(ok) << writer.error();
  return readFile(path);
}

TEST_P(VideoWriterIn, SamePicturesGiveTheSameBytesWhateverTheHeapHeld) {
  const std::string path =
      testing::TempDir() + "video-writer-" + std::to_string(getpid()) + GetParam().extension;
  const std::string first = writeWithHeapFill(GetParam().container, 0x11, path);
  const std::string second = writeWithHeapFill(GetParam().container, 0xaa, path);
  unlink(path.c_str());
  ASSERT_GT(first.size(), 10000u);
  EXPECT_TRUE(first == second) << "the encoded file depends on what the heap held";
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoWriterIn,
                         testing::Values(Container{VideoContainer::Mkv, ".mkv"},
                                         Container{VideoContainer::Mp4, ".mp4"},
                                         Container{VideoContainer::WebM, ".webm"}),
                         [](const testing::TestParamInfo<Container>& info) {
                           return std::string(info.param.extension + 1);
                         });

}  // namespace
