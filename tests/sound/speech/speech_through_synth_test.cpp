// Speech on the synth's channel 15: the sequencer keeps time while the
// channel is silent, and the offline speaker reads a whole text once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/synth/patch_layout.h"
#include "sound/synth/synth.h"
#include "tools/speech/speech_render.h"

namespace {

constexpr int kFrame = 128;

double bandPower(const std::vector<float>& stereo, size_t startFrame, int n, double lowHz,
                 double highHz) {
  double sum = 0;
  int count = 0;
  for (double f = lowHz; f < highHz; f += 50.0) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      double a = 2.0 * M_PI * f * i / 44100.0;
      float x = stereo[2 * (startFrame + i)];
      re += x * std::cos(a);
      im -= x * std::sin(a);
    }
    sum += re * re + im * im;
    ++count;
  }
  return sum / count;
}

double peakOf(const std::vector<float>& stereo) {
  double peak = 0;
  for (float s : stereo) peak = std::fmax(peak, std::fabs(s));
  return peak;
}

// Renders `frames` control frames; a note-on on channel 15 before frame `noteAt`.
std::vector<float> renderChannel15(const char* text, int noteAt, int frames) {
  static Synth synth;
  static std::vector<uint8_t> patches;
  patches = speech::carrierPatchTable();
  patch::GlobalsBuilder globals;
  const char* texts[SpeechSynth::kTextCount] = {text};
  synth.init(patches.data(), 44100);
  synth.setGlobals(globals.data());
  synth.setSpeechTexts(texts);
  std::vector<float> out;
  float buffer[2 * kFrame];
  for (int f = 0; f < frames; ++f) {
    if (f == noteAt) {
      const uint8_t noteOn[] = {0x9F, 45, 100, 0xFD};
      synth.processEvents(noteOn);
    }
    synth.render(buffer, kFrame, nullptr, false);
    out.insert(out.end(), buffer, buffer + 2 * kFrame);
  }
  return out;
}

}  // namespace

TEST(SpeechThroughSynth, SequencerAdvancesWhileChannel15HasNoVoice) {
  // 30 x 8 frames of silence (720 control frames), a space, then a long s.
  const char* text = "30sil 30s";
  const int noteAt = 800;
  std::vector<float> late = renderChannel15(text, noteAt, noteAt + 100);
  std::vector<float> early = renderChannel15(text, 0, noteAt + 100);

  std::vector<float> beforeNote(late.begin(), late.begin() + 2 * kFrame * noteAt);
  EXPECT_EQ(peakOf(beforeNote), 0.0) << "channel 15 sounded without a voice";
  // The silence row speaks nothing, even with the carrier playing.
  std::vector<float> silence(early.begin() + 2 * kFrame * 100, early.begin() + 2 * kFrame * 600);
  EXPECT_LT(peakOf(silence), 1e-3);

  // Had the text waited for the voice, this would still be silence.
  const size_t at = size_t(noteAt + 20) * kFrame;
  const int n = 4096;
  double high = bandPower(late, at, n, 3000, 8000);
  double low = bandPower(late, at, n, 100, 1000);
  EXPECT_GT(high, 10.0 * low);
  // As loud as when the voice had been there all along (noise: within 6 dB).
  double earlyHigh = bandPower(early, at, n, 3000, 8000);
  EXPECT_GT(high, 0.25 * earlyHigh);
  EXPECT_LT(high, 4.0 * earlyHigh);
}

TEST(SpeechThroughSynth, SpeakerReadsThePangramOnce) {
  const char* pangram =
      "!DHAX_ !kwIH_k !br4AH_UHn !fAA_ks !jAH_mps !OW!vER_ !DHAX_ !lEY!zIY_ !dAA_g ";
  speech::SpeakOptions options;
  options.tailSeconds = 0.25;
  std::vector<float> stereo = speech::speakText(pangram, options);
  double seconds = double(stereo.size()) / 2 / 44100;
  EXPECT_GT(seconds, 3.0);
  EXPECT_LT(seconds, 5.0);
  EXPECT_GT(peakOf(stereo), 0.01);
  for (size_t i = 0; i < stereo.size(); i += 2) ASSERT_EQ(stereo[i], stereo[i + 1]) << i;
}
