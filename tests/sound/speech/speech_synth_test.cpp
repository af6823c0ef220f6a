// The formant bank measured on rendered sound: vowel formants against the
// frame table, fricative noise, the formant-shift controller.
#include <gtest/gtest.h>

#include <string>

#include "sound/speech/speech_frames.h"
#include "tests/sound/speech/speech_signal.h"

using namespace speech;
using namespace speech_test;

namespace {

// 50 Hz: harmonics close enough to place a 270 Hz formant within 10 %.
constexpr int kPeriod = 882;
constexpr int kSettle = kRate / 2;  // past the onset and the high-passes' settling
constexpr int kPeriods = 10;
constexpr double kTolerance = 0.15;

int rowOf(const char* phoneme) {
  for (const PhonemeEntry& e : kPhonemes) {
    if (std::string(e.name) == phoneme) return e.rows[0];
  }
  return -1;
}

// Steady vowel: a long stretch of one row (its start from silence does not glide).
std::vector<float> steadyVowel(const char* phoneme, int period = kPeriod) {
  static std::string text;
  text = std::string("20") + phoneme;
  return renderText(text.c_str(), period, kSettle + period * kPeriods);
}

double bandPower(const std::vector<float>& x, int start, int n, double lowHz, double highHz) {
  double sum = 0;
  int count = 0;
  for (double f = lowHz; f < highHz; f += 25.0) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      double a = 2.0 * M_PI * f * i / kRate;
      re += x[start + i] * std::cos(a);
      im -= x[start + i] * std::sin(a);
    }
    sum += re * re + im * im;
    ++count;
  }
  return sum / count;
}

}  // namespace

TEST(SpeechFormants, VowelPeaksMatchTheTable) {
  const FrameTable& table = frameTable();
  for (const char* vowel : {"iy", "uw", "ih", "eh", "ae", "ah", "ao", "uh", "oh", "er", "ax"}) {
    int row = rowOf(vowel);
    std::vector<double> peaks = envelopePeaks(steadyVowel(vowel), kSettle, kPeriod, kPeriods, 5000);
    ASSERT_GE(peaks.size(), 2u) << vowel;
    double f1 = table.rows[row][kF1], f2 = table.rows[row][kF2];
    EXPECT_NEAR(peaks[0], f1, kTolerance * f1) << vowel;
    EXPECT_NEAR(peaks[1], f2, kTolerance * f2) << vowel;
  }
}

TEST(SpeechFormants, AaMergesItsCloseFormantsIntoOnePeak) {
  // aa's second formant lies only 90 Hz above its first and enters through
  // the differentiated branch, so the two form one peak, close to both; the
  // next peak is the third formant.
  const float* aa = frameTable().rows[rowOf("aa")];
  std::vector<double> peaks = envelopePeaks(steadyVowel("aa"), kSettle, kPeriod, kPeriods, 5000);
  ASSERT_GE(peaks.size(), 2u);
  EXPECT_NEAR(peaks[0], aa[kF1], kTolerance * aa[kF1]);
  EXPECT_NEAR(peaks[0], aa[kF2], kTolerance * aa[kF2]);
  EXPECT_NEAR(peaks[1], aa[kF3], kTolerance * aa[kF3]);
}

TEST(SpeechFormants, ControllerFiveShiftsEveryFormant) {
  const float* uw = frameTable().rows[rowOf("uw")];
  struct Case {
    int value;
    double factor;
  };
  for (Case c : {Case{192, 2.0}, Case{0, 0.70710678}, Case{64, 1.0}}) {
    static const char* texts[SpeechSynth::kTextCount] = {"20uw"};
    SpeechSynth speech;
    speech.init(kRate);
    speech.setTexts(texts);
    speech.setController(5, c.value);
    std::vector<float> x = renderSpeech(speech, kPeriod, kSettle + kPeriod * kPeriods);
    std::vector<double> peaks = envelopePeaks(x, kSettle, kPeriod, kPeriods, 5000);
    ASSERT_GE(peaks.size(), 2u) << c.value;
    EXPECT_NEAR(peaks[0], uw[kF1] * c.factor, kTolerance * uw[kF1] * c.factor) << c.value;
    EXPECT_NEAR(peaks[1], uw[kF2] * c.factor, kTolerance * uw[kF2] * c.factor) << c.value;
  }
}

TEST(SpeechFormants, FricativesHissWithoutVoiceAndVowelsNeedIt) {
  // No voiced input at all: s is noise from its own sources, strongest above
  // 3 kHz; a vowel has (almost) nothing left.
  constexpr int n = 4096;
  std::vector<float> s = renderText("20s", 0, kSettle + n);
  std::vector<float> aa = renderText("20aa", 0, kSettle + n);
  double sLevel = rms(s, kSettle, n);
  EXPECT_GT(sLevel, 1e-3);
  EXPECT_LT(rms(aa, kSettle, n), 0.01 * sLevel);
  double high = bandPower(s, kSettle, n, 3000, 8000);
  double low = bandPower(s, kSettle, n, 100, 1000);
  EXPECT_GT(high, 10.0 * low) << "high " << high << " low " << low;

  // sh is centred lower than s: its third formant carries it.
  std::vector<float> sh = renderText("20sh", 0, kSettle + n);
  double shMid = bandPower(sh, kSettle, n, 2000, 3000) / bandPower(sh, kSettle, n, 5000, 8000);
  double sMid = bandPower(s, kSettle, n, 2000, 3000) / bandPower(s, kSettle, n, 5000, 8000);
  EXPECT_GT(shMid, 3.0 * sMid);
}

TEST(SpeechFormants, WritesOneDeterministicSignalToBothChannels) {
  static const char* texts[SpeechSynth::kTextCount] = {"DHAX kwIHk"};
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    SpeechSynth speech;
    speech.init(kRate);
    speech.setTexts(texts);
    bool same = false;
    run = renderSpeech(speech, 401, kRate, &same);
    EXPECT_TRUE(same);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(rms(runs[0], 0, kRate), 1e-4);
}
