// The lockstep run inside this process: the show's own start-up and frame
// loop, with a timeline event that records every frame's clock and a sink
// that keeps what was written. Frame n must run at exactly n / fps, and the
// written frames must carry exactly their share of the soundtrack, the
// samples the song player gives when it renders the song from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/timeline.h"
#include "capture/capture_output.h"
#include "capture/capture_plan.h"
#include "capture/lockstep_capture.h"
#include "data/embedded.h"
#include "frame/show_entry.h"
#include "sound/output/pcm_convert.h"
#include "sound/player/song_player.h"

namespace {

struct Clock {
  double t, dt;
};
std::vector<Clock> clocks;

int recordClock(double t, double dt, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  clocks.push_back({t, dt});
  return 0;
}

struct Written {
  uint32_t frame;
  int width, height;
  std::vector<int16_t> audio;
};

class KeepingSink : public FrameSink {
 public:
  std::vector<Written> frames;
  bool write(const CapturedFrame& f) override {
    frames.push_back({f.frame, f.image->width, f.image->height,
                      std::vector<int16_t>(f.audio, f.audio + 2 * f.audioFrames)});
    return true;
  }
  bool finish() override { return true; }
};

// The song from its start in video-frame pieces, as the soundtrack tool renders it.
std::vector<int16_t> offlineSoundtrack(uint64_t frames) {
  std::unique_ptr<SongPlayer> player(new SongPlayer);
  player->timeBase = 1000;
  EXPECT_TRUE(player->open(songData.bytes, songData.size, kCaptureSampleRate));
  player->play(0);
  std::vector<float> mix(2 * frames);
  for (uint64_t done = 0; done < frames; done += 735) {
    const int n = static_cast<int>(std::min<uint64_t>(735, frames - done));
    player->renderAudio(&mix[2 * done], n, false);
  }
  std::vector<int16_t> pcm(2 * frames);
  floatsToPcm16(mix.data(), pcm.data(), static_cast<uint32_t>(pcm.size()));
  return pcm;
}

TEST(LockstepCapture, FramesRunAtExactTimesAndCarryTheirSamples) {
  ASSERT_EQ(startShow(ShowMode::Offline), 0);
  showTimeline.add(recordClock, 0, 0, 0, 0, kEventContinuous, 0.0, 1000.0, 0.0);
  CapturePlan plan;
  plan.fps = 60;
  plan.frames = {0, 1, 2, 40, 41, 90};
  KeepingSink sink;
  CaptureTimes times;
  std::string error;
  ASSERT_TRUE(runLockstepCapture(plan, sink, nullptr, &times, &error)) << error;
  endShow();

  ASSERT_EQ(clocks.size(), 91u) << "every frame up to the last written one runs";
  for (uint32_t n = 0; n < clocks.size(); ++n) {
    EXPECT_EQ(clocks[n].t, n / 60.0) << "frame " << n;
    if (n == 0) continue;
    EXPECT_EQ(clocks[n].dt, n / 60.0 - (n - 1) / 60.0) << "frame " << n;
  }
  EXPECT_EQ(times.framesDrawn, 8u) << "written frames and the ones right before them";

  const std::vector<int16_t> song = offlineSoundtrack(91 * 735);
  ASSERT_NE(std::count(song.begin() + 2 * 735 * 90, song.end(), 0), 2 * 735)
      << "the song sounds by then, so the comparison means something";
  ASSERT_EQ(sink.frames.size(), plan.frames.size());
  for (size_t k = 0; k < plan.frames.size(); ++k) {
    const Written& w = sink.frames[k];
    const uint32_t n = plan.frames[k];
    EXPECT_EQ(w.frame, n);
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 450);
    ASSERT_EQ(w.audio.size(), 2u * 735);
    const std::vector<int16_t> expected(song.begin() + 2 * 735 * n,
                                        song.begin() + 2 * 735 * (n + 1));
    EXPECT_TRUE(w.audio == expected) << "frame " << n << "'s samples";
  }
}

}  // namespace
