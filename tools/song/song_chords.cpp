// song_chords SCORE.song [--unpitched LIST] [--check]
//
// Prints the score's harmony bar by bar: the chord all pitched channels
// make together and each channel's notes (a note outside the chord is
// marked "~"), then every semitone rub between two channels and every
// channel that plays mostly off the bar's chord. Drums count as pitched
// (a tuned kick or conga is heard as its note); LIST names the channels
// whose sound has no pitch to hear (noise: hats, snare, risers, crash),
// comma-separated (e.g. 4,5,9). With --check the exit
// status is 1 when any bar has such a problem, so a test can keep the score clean.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/score/score_reader.h"
#include "tools/blob_writer.h"
#include "tools/song/channel_list.h"
#include "tools/song/chord_report.h"
#include "tools/song/song_time.h"

namespace {

std::string noteName(int pitch) {
  return std::string(score::pitchClassName(pitch)) + std::to_string(pitch / 12 - 1);
}

std::string channelNotes(int played, int chordTones) {
  std::string out;
  for (int pc = 0; pc < 12; ++pc) {
    if (!(played >> pc & 1)) continue;
    if (!out.empty()) out += ' ';
    out += score::pitchClassName(pc);
    if (!(chordTones >> pc & 1)) out += '~';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool check = false;
  bool pitched[16];
  for (bool& p : pitched) p = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check") {
      check = true;
    } else if (a == "--unpitched" && i + 1 < argc) {
      uint32_t unpitched = 0;
      if (!parseChannelList(argv[++i], &unpitched)) {
        std::fprintf(stderr, "song_chords: --unpitched wants channel numbers 0-15, e.g. 4,5,9\n");
        return 2;
      }
      for (int c = 0; c < 16; ++c) pitched[c] = !(unpitched >> c & 1);
    } else if (path.empty() && a[0] != '-') {
      path = a;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: song_chords SCORE.song [--unpitched LIST] [--check]\n");
    return 2;
  }
  std::vector<unsigned char> text;
  if (!readWholeFile(path, text)) return 1;
  score::Score song;
  std::string error;
  if (!score::readScore(std::string(text.begin(), text.end()), path, &song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const score::SongClock clock(song);
  int rubs = 0;
  for (const score::BarHarmony& bar : score::analyseHarmony(song, pitched)) {
    std::printf("bar %3u %7.2fs  %-8s", bar.bar + 1, clock.seconds(clock.barTick(bar.bar)),
                bar.chord.c_str());
    for (int c = 0; c < 16; ++c) {
      if (bar.played[c])
        std::printf(" | %d: %s", c, channelNotes(bar.played[c], bar.chordTones).c_str());
    }
    std::printf("\n");
    for (const score::Clash& k : bar.clashes) {
      std::printf("    rub: channel %d %s against channel %d %s at %s\n", k.channelA,
                  noteName(k.pitchA).c_str(), k.channelB, noteName(k.pitchB).c_str(),
                  clock.position(k.tick).c_str());
      ++rubs;
    }
    for (int c : bar.strays) {
      std::printf("    off the chord: channel %d\n", c);
      ++rubs;
    }
  }
  std::printf("%d problem%s (semitone rubs, channels off the chord)\n", rubs, rubs == 1 ? "" : "s");
  return check && rubs > 0 ? 1 : 0;
}
