// vantobel-speak "TEXT" -o OUT.wav [--note N] [--raw]
// Speaks phoneme text through the synth's channel 15 into a 44.1 kHz 16-bit
// stereo WAV, so that the speech path can be listened to. Each "!" starts a
// note of the carrier, each "_" ends it. The result is scaled to a peak of
// -3 dBFS unless --raw is given; a result that stays below the 16-bit step
// (a text of markers only) is written as the silence it is.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/song/wav_writer.h"
#include "tools/speech/speech_render.h"

namespace {

// The 16-bit step: a peak below it rounds to silence without scaling.
constexpr float kSmallestAudiblePeak = 1.0f / 32768.0f;

int usage() {
  std::fprintf(stderr,
               "usage: vantobel-speak \"TEXT\" -o OUT.wav [--note N] [--raw]\n"
               "  TEXT   phonemes such as \"!DHAX_ !kwIH_k\"; digits stretch the next one\n"
               "  --note carrier note number, 0 to 127 (default 45, 55 Hz); the synth plays\n"
               "         note 60 at 130.81 Hz, an octave below the usual pitch of the number\n"
               "  --raw  write the synth's level instead of scaling to -3 dBFS\n");
  return 2;
}

int refuse(const char* what, const char* value) {
  std::fprintf(stderr, "vantobel-speak: %s, not \"%s\"\n", what, value);
  return 2;
}

bool parseNote(const char* s, int* note) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || *end != 0 || errno != 0 || v < 0 || v > 127) return false;
  *note = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* text = nullptr;
  std::string outPath;
  speech::SpeakOptions options;
  bool raw = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
      outPath = argv[++i];
    } else if (!std::strcmp(argv[i], "--note") && i + 1 < argc) {
      if (!parseNote(argv[++i], &options.note)) {
        return refuse("--note wants a whole number from 0 to 127", argv[i]);
      }
    } else if (!std::strcmp(argv[i], "--raw")) {
      raw = true;
    } else if (argv[i][0] == '-' && argv[i][1] != 0) {
      return usage();
    } else if (!text) {
      text = argv[i];
    } else {
      return usage();
    }
  }
  if (!text || outPath.empty()) return usage();

  // The output is opened first, so that a name that cannot be written fails
  // before the render rather than after it.
  WavWriter wav;
  if (!wav.open(outPath, 44100, 2)) {
    std::fprintf(stderr, "vantobel-speak: %s\n", wav.error().c_str());
    return 1;
  }
  std::vector<float> samples = speech::speakText(text, options);
  float peak = 0.0f;
  for (float s : samples) peak = std::fmax(peak, std::fabs(s));
  const bool scaled = !raw && peak >= kSmallestAudiblePeak;
  const float gain = scaled ? 0.7079f / peak : 1.0f;

  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    float v = std::fmin(std::fmax(samples[i] * gain, -1.0f), 1.0f);
    pcm[i] = int16_t(std::lrint(v * 32767.0f));
  }
  if (!wav.write(pcm.data(), uint32_t(pcm.size())) || !wav.close()) {
    std::fprintf(stderr, "vantobel-speak: %s\n", wav.error().c_str());
    return 1;
  }
  // On standard error: standard output may be the WAV itself.
  std::fprintf(stderr, "vantobel-speak: %s, %.2f s, synth peak %.4f (%.1f dBFS)%s\n",
               outPath.c_str(), samples.size() / 2 / 44100.0, peak, 20.0 * std::log10(peak + 1e-30),
               scaled ? ", scaled to -3 dBFS"
               : raw  ? ""
                      : ", silent");
  return 0;
}
