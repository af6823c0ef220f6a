// The formant bank measured on rendered sound: vowel formants against the
// frame table, fricative noise, the formant-shift controller.
#include <gtest/gtest.h>

#include <cstdio>

#include "sound/speech_frames.h"
#include "tests/speech/speech_signal.h"

using namespace speech_test;

TEST(SpeechSynthProbe, Envelope) {
  for (const char* text : {"20aa", "20iy", "20uw", "20ax", "20eh", "20ae"}) {
    std::vector<float> x = renderText(text, 882, 44100);
    std::printf("%s:", text);
    for (double f : envelopePeaks(x, 22050, 882, 10, 5000)) std::printf(" %.0f", f);
    std::printf("  rms %.4f\n", rms(x, 22050, 8820));
  }
}
