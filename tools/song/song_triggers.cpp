// song_triggers LEVELS.csv SCORE.song
//
// Reports, window by window, whether the picture's level-driven effects
// fire with this music: how often, when (in show seconds and at which
// bar:beat of the score), how much of the window the level stays above its
// threshold. LEVELS.csv comes from `vantobel-song SCORE.song -o x.wav
// --levels LEVELS.csv`. The exit status is 1 when any window does not fire.
#include <cstdio>
#include <string>
#include <vector>

#include "sound/score/score.h"
#include "sound/score/score_reader.h"
#include "tools/blob_writer.h"
#include "tools/song/song_time.h"
#include "tools/song/trigger_check.h"

namespace {

// A level row shows the meters after its video frame's samples, so a hit
// lies inside the frame: its score position is the frame's end, taken back
// to the sixteenth note it falls in.
std::string hitPosition(double rowTime, const score::Score& song, const score::SongClock& clock) {
  const uint32_t sixteenth = song.ticksPerBeat / 4;
  const uint32_t tick = clock.tickAt(rowTime + 1.0 / 60);
  return clock.position(sixteenth ? tick / sixteenth * sixteenth : tick);
}

std::string hitList(const std::vector<double>& times, const score::Score& song,
                    const score::SongClock& clock) {
  std::string out;
  char buffer[64];
  for (size_t i = 0; i < times.size() && i < 12; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%.2f (%s)", i ? ", " : "", times[i],
                  hitPosition(times[i], song, clock).c_str());
    out += buffer;
  }
  if (times.size() > 12) out += ", ...";
  return out;
}

// Show seconds of the channel's notes at `velocity` or louder.
std::vector<double> accentTimes(const score::Score& song, const score::SongClock& clock,
                                int channel, int velocity) {
  std::vector<double> times;
  for (const score::StreamEvent& e : song.channels[channel].notes)
    if (e.b >= velocity) times.push_back(clock.seconds(e.tick));
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: song_triggers LEVELS.csv SCORE.song\n");
    return 2;
  }
  std::vector<unsigned char> csv, text;
  if (!readWholeFile(argv[1], csv) || !readWholeFile(argv[2], text)) return 1;
  std::vector<triggers::LevelRow> rows;
  score::Score song;
  std::string error;
  if (!triggers::readLevels(std::string(csv.begin(), csv.end()), &rows, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!score::readScore(std::string(text.begin(), text.end()), argv[2], &song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const score::SongClock clock(song);
  int failed = 0;
  for (const triggers::Window& w : triggers::showWindows()) {
    const std::vector<double> accents =
        w.accentVelocity ? accentTimes(song, clock, w.sources[0].channel, w.accentVelocity)
                         : std::vector<double>();
    const triggers::Result r = triggers::checkWindow(w, rows, accents);
    std::printf("%-5s %-32s %6.2f-%6.2f s  ", r.fires ? "ok" : "FAIL", w.what, w.from, w.to);
    if (w.kind == triggers::Kind::Follower) {
      std::printf("playing %3.0f%% of the time", 100 * r.activeShare);
    } else {
      std::printf("%3d %s, above %3.0f%% of the time", r.hits,
                  w.kind == triggers::Kind::Pulses ? "pulses" : "rises", 100 * r.activeShare);
    }
    if (w.kind == triggers::Kind::Letters) {
      std::printf(", fully open %3.0f%%, peak %.2f, seen %.2f", 100 * r.openShare, r.peak,
                  r.peakSeen);
      if (w.peakHigh > 0) std::printf(" (wanted %.1f-%.1f)", w.peakLow, w.peakHigh);
      if (w.dipEvery > 0)
        std::printf(", longest without a dip below %.2f: %.2f s (at most %.2f)", w.threshold,
                    r.longestShut, w.dipEvery);
    }
    if (w.mostAbove > 0) std::printf(" (at most %.0f%%)", 100 * w.mostAbove);
    if (w.accentVelocity)
      std::printf(", %d off the accents (velocity %d and up)", r.offAccent, w.accentVelocity);
    if (w.kind == triggers::Kind::Hits) std::printf(", longest %.2f s", r.longestAbove);
    std::printf("\n");
    if (w.kind == triggers::Kind::Hits || w.kind == triggers::Kind::Pulses) {
      std::printf("      at %s\n", hitList(r.times, song, clock).c_str());
    }
    if (!r.fires) {
      std::printf("      %s\n", r.why.c_str());
      ++failed;
    }
  }
  std::printf("%d of %zu windows fire\n", int(triggers::showWindows().size()) - failed,
              triggers::showWindows().size());
  return failed ? 1 : 0;
}
