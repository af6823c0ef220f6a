// vantobel-song: the soundtrack offline.
//
//   vantobel-song [SONG] -o OUT.wav [--seconds N] [--levels LEVELS.csv] [--only CHANNELS]
//
// Renders the embedded song, or SONG (a compiled SongData file, or a score
// in its text form when the name ends in ".song"), through the same player
// and the same 16-bit conversion as the show, to a 44.1 kHz stereo WAV.
// Without --seconds it renders until the score ends and the sound has died
// away, for at most 20 minutes (a damaged song may never end). --levels
// writes the 17 level pairs (channels 0-15, master) once per video frame at
// 60 fps, as the show samples them. --only renders a part of a score: the
// listed channels (such as "15" for the voice alone, "0,1,7") keep their
// events, the others are left out, for solos and stems that the mixing
// checks compare with the whole. The output may be any file: a regular
// file is replaced only once complete, anything else (a pipe, /dev/stdout,
// a link) is written in place.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "sound/output/pcm_convert.h"
#include "sound/player/song_player.h"
#include "sound/score/score_reader.h"
#include "sound/score/song_writer.h"
#include "tools/blob_writer.h"
#include "tools/song/channel_list.h"
#include "tools/song/wav_writer.h"

namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kFramesPerVideoFrame = kSampleRate / 60;  // 735
// After the score ends: stop after this much digital silence, or at the
// latest after the longest tail allowed.
constexpr uint32_t kSilentFramesToStop = kSampleRate;
constexpr uint32_t kMaxTailFrames = 30 * kSampleRate;
constexpr uint64_t kMaxOpenEndedFrames = 20 * 60 * kSampleRate;

struct Options {
  std::string song;
  std::string output;
  std::string levels;
  uint64_t frames = 0;  // 0: until the score ends plus its tail
  uint32_t only = 0;    // bit c keeps channel c; 0 keeps every channel
};

void usage() {
  std::fprintf(stderr,
               "usage: vantobel-song [SONG] -o OUT.wav [--seconds N] [--levels LEVELS.csv]\n"
               "                     [--only CHANNELS]\n"
               "  SONG    a compiled song file, or a score ending in .song (default: the\n"
               "          show's embedded song)\n"
               "  --only  render only these channels of a score, such as 15 or 0,1,7\n");
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool parseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vantobel-song: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "-o") {
      const char* v = value("a file name");
      if (!v) return false;
      o->output = v;
    } else if (a == "--levels") {
      const char* v = value("a file name");
      if (!v) return false;
      o->levels = v;
    } else if (a == "--seconds") {
      const char* v = value("a number of seconds");
      if (!v) return false;
      char* end = nullptr;
      const double seconds = std::strtod(v, &end);
      if (end == v || *end != 0 || !(seconds > 0.0)) {
        std::fprintf(stderr, "vantobel-song: --seconds wants a positive number, not \"%s\"\n", v);
        return false;
      }
      const double maxFrames = double(WavWriter::maxFrames(2));
      if (seconds * kSampleRate > maxFrames) {
        std::fprintf(stderr,
                     "vantobel-song: --seconds %s makes a WAV larger than 4 GiB (at most %.0f s)\n",
                     v, std::floor(maxFrames / kSampleRate));
        return false;
      }
      // However short, a length asked for is at least one frame.
      o->frames = std::max<uint64_t>(1, uint64_t(seconds * kSampleRate + 0.5));
    } else if (a == "--only") {
      const char* v = value("a list of channels");
      if (!v) return false;
      if (!parseChannelList(v, &o->only)) {
        std::fprintf(stderr,
                     "vantobel-song: --only wants channel numbers 0 to 15 separated by commas, "
                     "not \"%s\"\n",
                     v);
        return false;
      }
    } else if (a == "-h" || a == "--help") {
      return false;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vantobel-song: unknown option %s\n", a.c_str());
      return false;
    } else if (o->song.empty()) {
      o->song = a;
    } else {
      std::fprintf(stderr, "vantobel-song: more than one song given\n");
      return false;
    }
  }
  if (o->output.empty()) {
    std::fprintf(stderr, "vantobel-song: no output file (-o OUT.wav)\n");
    return false;
  }
  if (o->only && !endsWith(o->song, ".song")) {
    std::fprintf(stderr, "vantobel-song: --only needs a score (a SONG ending in .song)\n");
    return false;
  }
  return true;
}

bool loadSong(const std::string& path, uint32_t only, std::vector<uint8_t>* bytes) {
  std::vector<unsigned char> raw;
  if (!readWholeFile(path, raw)) return false;
  if (!endsWith(path, ".song")) {
    bytes->assign(raw.begin(), raw.end());
    return true;
  }
  score::Score song;
  std::string error;
  const bool read = score::readScore(std::string(raw.begin(), raw.end()), path, &song, &error);
  for (int c = 0; c < 16 && read && only; ++c)
    if (!(only >> c & 1)) song.channels[c] = score::Channel();
  if (!read || !score::writeSongData(song, bytes, &error)) {
    std::fprintf(stderr, "vantobel-song: %s\n", error.c_str());
    return false;
  }
  return true;
}

constexpr uint64_t kRenderFailed = ~uint64_t{0};

void writeLevelsHeader(FILE* f) {
  std::fprintf(f, "frame,time");
  for (int c = 0; c < 16; ++c) std::fprintf(f, ",left%d,right%d", c, c);
  std::fprintf(f, ",masterLeft,masterRight\n");
}

void writeLevelsRow(FILE* f, uint64_t frame, const SongPlayer& player) {
  std::fprintf(f, "%llu,%.6f", static_cast<unsigned long long>(frame), frame / 60.0);
  for (int slot = 0; slot < SongPlayer::kLevelPairs; ++slot) {
    float left, right;
    player.getChannelLevels(slot, &left, &right);
    std::fprintf(f, ",%.6g,%.6g", left, right);
  }
  std::fprintf(f, "\n");
}

// Renders the song to the WAV (and one level row per video frame), for a
// fixed length or, with fixedFrames 0, until the score has ended and its tail
// has died away. Returns the frames written, kRenderFailed when writing failed.
uint64_t renderSong(SongPlayer& player, uint64_t fixedFrames, WavWriter* wav, FILE* levels) {
  float mix[2 * kFramesPerVideoFrame];
  int16_t pcm[2 * kFramesPerVideoFrame];
  uint64_t done = 0, videoFrame = 0, endedAt = 0, silentRun = 0;
  bool ok = true;
  for (;;) {
    uint32_t n = kFramesPerVideoFrame;
    if (fixedFrames) {
      if (done >= fixedFrames) break;
      if (fixedFrames - done < n) n = static_cast<uint32_t>(fixedFrames - done);
    } else if (done >= kMaxOpenEndedFrames) {
      std::fprintf(stderr,
                   "vantobel-song: the song has not ended after 20 minutes; stopped there\n");
      break;
    } else if (player.state() != PlayState::Playing) {
      if (endedAt == 0) endedAt = done;
      if (silentRun >= kSilentFramesToStop || done - endedAt >= kMaxTailFrames) break;
    }
    player.renderAudio(mix, static_cast<int>(n), false);
    floatsToPcm16(mix, pcm, 2 * n);
    ok = wav->write(pcm, 2 * n) && ok;
    bool silent = true;
    for (uint32_t i = 0; i < 2 * n && silent; ++i) silent = pcm[i] == 0;
    silentRun = silent ? silentRun + n : 0;
    done += n;
    if (levels && n == kFramesPerVideoFrame) writeLevelsRow(levels, videoFrame, player);
    ++videoFrame;
    if (videoFrame % (60 * 30) == 0) {
      std::fprintf(stderr, "vantobel-song: %.0f s rendered\n", done / double(kSampleRate));
    }
    if (!ok) break;
  }
  return ok ? done : kRenderFailed;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseArgs(argc, argv, &options)) {
    usage();
    return 2;
  }
  std::vector<uint8_t> loaded;
  const uint8_t* songBytes = songData.bytes;
  uint32_t songSize = songData.size;
  if (!options.song.empty()) {
    if (!loadSong(options.song, options.only, &loaded)) return 1;
    songBytes = loaded.data();
    songSize = static_cast<uint32_t>(loaded.size());
  }

  std::unique_ptr<SongPlayer> player(new SongPlayer);  // several MB: not on the stack
  player->timeBase = 1000;
  if (!player->open(songBytes, songSize, kSampleRate)) {
    std::fprintf(stderr, "vantobel-song: the song is not valid: %s\n",
                 songErrorText(player->lastError()));
    return 1;
  }
  WavWriter wav;
  if (!wav.open(options.output, kSampleRate, 2, options.frames)) {
    std::fprintf(stderr, "vantobel-song: %s\n", wav.error().c_str());
    return 1;
  }
  FILE* levels = nullptr;
  if (!options.levels.empty()) {
    levels = std::fopen(options.levels.c_str(), "w");
    if (!levels) {
      std::fprintf(stderr, "vantobel-song: cannot write %s: %s\n", options.levels.c_str(),
                   std::strerror(errno));
      return 1;
    }
    writeLevelsHeader(levels);
  }

  player->play(0);
  const uint64_t done = renderSong(*player, options.frames, &wav, levels);
  if (done == kRenderFailed || !wav.close()) {
    std::fprintf(stderr, "vantobel-song: %s\n", wav.error().c_str());
    if (levels) std::fclose(levels);
    if (levels) std::remove(options.levels.c_str());
    return 1;
  }
  if (levels && std::fclose(levels) != 0) {
    std::fprintf(stderr, "vantobel-song: cannot write %s: %s\n", options.levels.c_str(),
                 std::strerror(errno));
    std::remove(options.levels.c_str());
    return 1;
  }
  std::fprintf(stderr, "vantobel-song: %s, %.2f s\n", options.output.c_str(),
               done / double(kSampleRate));
  return 0;
}
