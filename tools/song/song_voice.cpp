// song_voice MUSIC.wav SOLO.wav SCORE.song [--channel N]
//
// Reports, syllable by syllable, how the spoken voice stands against the
// music: its note, where its vowel arrives against the nearest eighth note,
// and the voice-to-music ratio in 300 Hz to 4 kHz over the note. The full
// song is rendered in two parts: SOLO.wav the voice alone (vantobel-song
// SCORE -o SOLO.wav --only 15), MUSIC.wav every other channel (--only
// 0,1,...,14). The exit status is 1
// when a syllable stands less than 12 dB over the music or its vowel misses
// the beat by more than half a sixteenth.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/score/score_reader.h"
#include "tools/blob_writer.h"
#include "tools/song/mix_checks.h"
#include "tools/song/song_time.h"

namespace {

constexpr int kVoiceChannel = 15;

int usage() {
  std::fprintf(stderr, "usage: song_voice MUSIC.wav SOLO.wav SCORE.song [--channel N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  int channel = kVoiceChannel;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--channel" && i + 1 < argc) {
      char* end = nullptr;
      channel = int(std::strtol(argv[++i], &end, 10));
      if (*end != 0 || channel < 0 || channel > 15) return usage();
    } else if (!a.empty() && a[0] != '-') {
      files.push_back(a);
    } else {
      return usage();
    }
  }
  if (files.size() != 3) return usage();
  mix::Audio music, solo;
  std::string error;
  std::vector<unsigned char> text;
  score::Score song;
  if (!mix::readWav(files[0], &music, &error) || !mix::readWav(files[1], &solo, &error) ||
      !readWholeFile(files[2], text) ||
      !score::readScore(std::string(text.begin(), text.end()), files[2], &song, &error)) {
    if (!error.empty()) std::fprintf(stderr, "song_voice: %s\n", error.c_str());
    return 1;
  }
  const score::SongClock clock(song);
  const std::vector<mix::Syllable> syllables = mix::measureSyllables(music, solo, song, channel);
  if (syllables.empty()) {
    std::fprintf(stderr, "song_voice: channel %d plays no notes\n", channel);
    return 1;
  }
  int failed = 0;
  for (const mix::Syllable& s : syllables) {
    const bool loud = s.ratioDb >= mix::kMinimumVoiceRatioDb;
    const bool onBeat = std::fabs(s.vowelFromGrid) <= mix::kVowelSlack;
    std::printf(
        "%-4s note %-9s %7.2f-%6.2f s  vowel at %+5.0f ms from %-9s voice over music %+5.1f dB\n",
        loud && onBeat ? "ok" : "FAIL", clock.position(s.tick).c_str(), s.start, s.end,
        1000 * s.vowelFromGrid, clock.position(s.gridTick).c_str(), s.ratioDb);
    if (!loud)
      std::printf("      the music covers the voice (under %.0f dB)\n", mix::kMinimumVoiceRatioDb);
    if (!onBeat)
      std::printf("      the vowel misses the beat (more than %.0f ms)\n", 1000 * mix::kVowelSlack);
    failed += !(loud && onBeat);
  }
  std::printf("%zu of %zu syllables stand out on the beat\n", syllables.size() - failed,
              syllables.size());
  return failed ? 1 : 0;
}
