// song_changes SONG.wav SCORE.song [--unpitched LIST]
//
// Reports, for every chord change of the score, how much of the heard
// energy (pitch classes from 130 Hz to 4 kHz) lies off the new chord in its
// first beat and in the rest of its bar: release and reverb tails of the
// old chord show as a first beat more off than the rest. SONG.wav is best a
// stem of the pitched channels (vantobel-song SCORE -o SONG.wav --only
// LIST). LIST names the channels song_chords leaves out of the harmony.
// The exit status is 1 when any change's first beat is more than 5 points
// more off the chord than the rest of its bar; such changes are marked.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/score/score_reader.h"
#include "tools/blob_writer.h"
#include "tools/song/channel_list.h"
#include "tools/song/mix_checks.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: song_changes SONG.wav SCORE.song [--unpitched LIST]\n");
  return 2;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  uint32_t unpitched = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--unpitched" && i + 1 < argc) {
      if (!parseChannelList(argv[++i], &unpitched)) return usage();
    } else if (!a.empty() && a[0] != '-') {
      files.push_back(a);
    } else {
      return usage();
    }
  }
  if (files.size() != 2) return usage();
  mix::Audio audio;
  std::string error;
  std::vector<unsigned char> text;
  score::Score song;
  if (!mix::readWav(files[0], &audio, &error) || !readWholeFile(files[1], text) ||
      !score::readScore(std::string(text.begin(), text.end()), files[1], &song, &error)) {
    if (!error.empty()) std::fprintf(stderr, "song_changes: %s\n", error.c_str());
    return 1;
  }
  bool pitched[16];
  for (int c = 0; c < 16; ++c) pitched[c] = !(unpitched >> c & 1);
  const std::vector<mix::Change> changes = mix::measureChanges(audio, song, pitched);
  std::vector<double> first, rest, excess;
  size_t smeared = 0;
  for (const mix::Change& c : changes) {
    const double more = c.firstBeatOff - c.restOff;
    const bool over = more > mix::kChangeSlack;
    smeared += over;
    std::printf(
        "%s bar %3u  %-5s -> %-5s  off the chord: first beat %3.0f %%, rest %3.0f %%  %+5.1f\n",
        over ? "SMEAR" : "ok   ", c.bar + 1, c.from.c_str(), c.to.c_str(), 100 * c.firstBeatOff,
        100 * c.restOff, 100 * more);
    first.push_back(c.firstBeatOff), rest.push_back(c.restOff), excess.push_back(more);
  }
  const double worst = excess.empty() ? 0 : *std::max_element(excess.begin(), excess.end());
  std::printf(
      "%zu changes: median first beat %.0f %%, rest %.0f %%, median excess %+.1f points, "
      "worst %+.1f (at most %+.0f); %zu smeared\n",
      changes.size(), 100 * median(first), 100 * median(rest), 100 * median(excess), 100 * worst,
      100 * mix::kChangeSlack, smeared);
  return smeared ? 1 : 0;
}
