// The show's streamed sound, written by SDL's disk driver, is the same music
// vantobel-song renders offline: the same player and conversion, only behind
// the ring's start-up silence.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/frame/child_process.h"
#include "tests/frame/x_session.h"

namespace {

const std::string kShow = VANTOBEL_SHOW_BINARY;
const std::string kSong = VANTOBEL_SONG_BINARY;

std::vector<int16_t> readSamples(const std::string& path, size_t skipBytes) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (size_t i = skipBytes; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           static_cast<uint8_t>(bytes[i + 1]) << 8));
  return samples;
}

// Index of the first frame with a non-zero sample; the music starts there.
size_t firstSoundingFrame(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) return i / 2;
  return samples.size() / 2;
}

TEST(ShowAudio, StreamedSoundMatchesTheOfflineRender) {
  const std::string raw = testing::TempDir() + "vantobel-disk.raw";
  const std::string wav = testing::TempDir() + "vantobel-offline.wav";
  std::remove(raw.c_str());
  PrivateXServer x("800x600x24");
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  ASSERT_TRUE(show.start(
      kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  // The music starts only when the content is made, which on a loaded
  // machine takes seconds after the window: wait for four seconds of it
  // (SDL's disk driver writes in real time) rather than for a fixed time.
  for (int i = 0; i < 600 && show.running(); ++i) {
    const std::vector<int16_t> sofar = readSamples(raw, 0);
    if (sofar.size() / 2 > firstSoundingFrame(sofar) + 4 * 44100) break;
    sleepSeconds(0.1);
  }
  show.signal(SIGTERM);
  ASSERT_EQ(show.wait(10), 0) << show.stderrText();
  ASSERT_TRUE(runCommand(kSong + " -o " + wav + " --seconds 10 2>/dev/null"));

  const std::vector<int16_t> streamed = readSamples(raw, 0);
  const std::vector<int16_t> offline = readSamples(wav, 44);  // after the WAV header
  const size_t s0 = firstSoundingFrame(streamed), o0 = firstSoundingFrame(offline);
  ASSERT_LT(s0 * 2, streamed.size()) << "the show streamed only silence";
  const size_t frames = std::min(streamed.size() / 2 - s0, offline.size() / 2 - o0);
  EXPECT_GT(frames, 44100u * 3) << "at least three seconds of music streamed";
  size_t differing = 0;
  for (size_t i = 0; i < frames * 2; ++i) differing += streamed[s0 * 2 + i] != offline[o0 * 2 + i];
  EXPECT_EQ(differing, 0u) << "compared " << frames << " frames";
  std::remove(raw.c_str());
  std::remove(wav.c_str());
}

}  // namespace
