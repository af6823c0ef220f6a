// The phoneme sequencer: segment lengths, looping, markers and the glide
// between rows.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "sound/speech/speech_frames.h"
#include "sound/speech/speech_sequencer.h"
#include "sound/speech/speech_synth.h"

using namespace speech;

namespace {

// (row, control frames) of consecutive segments. A segment ends when the
// glide weight reaches 0.
using Segments = std::vector<std::pair<int, int>>;

Segments segmentsOf(Sequencer& seq, int count) {
  Segments segments;
  int ticks = 0;
  Glide glide;
  while (int(segments.size()) < count && ticks < 100000) {
    if (!seq.tick(&glide)) break;
    ++ticks;
    if (glide.weight == 0.0f) {
      segments.push_back({glide.current, ticks});
      ticks = 0;
    }
  }
  return segments;
}

}  // namespace

TEST(SpeechSequencer, PlaysRowsForTheirDurationsAndLoopsAfterOneSilence) {
  // Silence row 18 lasts 5 frames; the silence that closes the loop starts a
  // frame early, so it lasts 13 control frames instead of 15.
  struct Case {
    const char* text;
    Segments expected;
  };
  const Case cases[] = {
      // 3 x 15 frames of 3 control frames: 135 x 128 samples, 392 ms.
      {"3aa", {{4, 135}, {18, 13}, {4, 135}}},
      {"ng", {{38, 27}, {18, 13}, {38, 27}}},
      {"nx", {{37, 21}, {18, 15}, {18, 13}, {37, 21}}},
      {"dh", {{12, 9}, {51, 6}, {13, 9}, {18, 13}, {12, 9}}},
      {"j", {{29, 15}, {30, 9}, {51, 6}, {30, 9}, {18, 13}}},
      {"", {{18, 13}, {18, 13}}},
  };
  for (const Case& c : cases) {
    Sequencer seq;
    seq.restart(c.text);
    EXPECT_EQ(segmentsOf(seq, int(c.expected.size())), c.expected) << '"' << c.text << '"';
  }
}

// The longest segment the text can ask for, at the highest speed a
// controller can set: its length in frames and in synth frames stays in
// range, so the segment lasts (it once wrapped to a single frame) and the
// glide weight stays a fraction.
TEST(SpeechSequencer, HugeMultipliersAndSpeedsGiveALongSegment) {
  Sequencer seq;
  seq.restart("99999999999aa");
  seq.setSpeed(255 - 63);
  Glide glide;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(seq.tick(&glide));
    ASSERT_EQ(glide.current, 4) << "tick " << i;
    ASSERT_GT(glide.weight, 0.0f);
    ASSERT_LE(glide.weight, 1.0f);
  }
}

TEST(SpeechSequencer, WaitsAtMarkersForNotes) {
  Sequencer seq;
  seq.restart("!aa_s");
  Glide glide;
  for (int i = 0; i < 500; ++i) EXPECT_FALSE(seq.tick(&glide));
  EXPECT_TRUE(seq.waitingForNoteOn());
  seq.noteOff();  // the wrong event does not release it
  EXPECT_FALSE(seq.tick(&glide));
  seq.noteOn();
  EXPECT_EQ(segmentsOf(seq, 1), (Segments{{4, 45}}));
  EXPECT_FALSE(seq.tick(&glide));
  EXPECT_TRUE(seq.waitingForNoteOff());
  seq.noteOff();
  EXPECT_EQ(segmentsOf(seq, 2), (Segments{{54, 36}, {18, 13}}));
  EXPECT_FALSE(seq.tick(&glide));
  EXPECT_TRUE(seq.waitingForNoteOn());
}

TEST(SpeechSequencer, GlidesOnlyBetweenRowsOfSimilarDominance) {
  struct Case {
    const char* text;
    int start;       // row the first frame of aa starts from
    float exponent;  // dominance of the previous row / that of aa (2)
  };
  const Case cases[] = {
      {"axaa", 0, 1.0f},  // ax and aa both 2
      {"laa", 34, 2.5f},  // l is 5
      {"haa", 24, 5.0f},  // h is 10: a gap of 8 still glides
      {"maa", 4, 5.5f},   // m is 11: no transition, aa starts as itself
      {"saa", 4, 9.0f},   // s is 18
  };
  for (const Case& c : cases) {
    Sequencer seq;
    seq.restart(c.text);
    Glide glide;
    do ASSERT_TRUE(seq.tick(&glide)) << c.text;
    while (glide.current != 4);
    EXPECT_EQ(glide.start, c.start) << c.text;
    EXPECT_FLOAT_EQ(glide.weight, std::pow(44.0f / 45.0f, c.exponent)) << c.text;
    // The weight falls to 0 at the last frame of the segment.
    float last = glide.weight;
    for (int i = 1; i < 45; ++i) {
      ASSERT_TRUE(seq.tick(&glide));
      EXPECT_LT(glide.weight, last);
      last = glide.weight;
    }
    EXPECT_EQ(glide.weight, 0.0f) << c.text;
  }
}

TEST(SpeechSynthControl, ControllerFourSelectsTextsAndSpeed) {
  const char* texts[SpeechSynth::kTextCount] = {};
  texts[0] = "aa";
  texts[5] = "s";
  SpeechSynth speech;
  speech.init(44100);
  speech.setTexts(texts);
  for (int i = 0; i < 20; ++i) speech.tick();
  EXPECT_EQ(speech.sequencer().currentRow(), 4);

  speech.setController(4, 5);
  EXPECT_EQ(speech.sequencer().currentRow(), kSilenceRow);  // a fresh glide
  speech.tick();
  EXPECT_EQ(speech.sequencer().currentRow(), 54);

  // 63 + 1: one control frame per phoneme frame, so s lasts 12 frames.
  speech.setController(4, 64);
  speech.setController(4, 5);
  for (int i = 0; i < 12; ++i) speech.tick();
  EXPECT_EQ(speech.sequencer().currentRow(), 54);
  speech.tick();
  EXPECT_EQ(speech.sequencer().currentRow(), kSilenceRow);

  // A missing text is an endless silence.
  speech.setController(4, 9);
  for (int i = 0; i < 100; ++i) {
    speech.tick();
    EXPECT_EQ(speech.sequencer().currentRow(), kSilenceRow);
  }
}

TEST(SpeechSynthControl, SequencerAdvancesWithoutRender) {
  // Channel 15 without a voice is never rendered; the text must move on all
  // the same, exactly as when it is rendered.
  const char* texts[SpeechSynth::kTextCount] = {"!kwIH_k !br4AH_UHn"};
  SpeechSynth rendered, silent;
  for (SpeechSynth* s : {&rendered, &silent}) {
    s->init(44100);
    s->setTexts(texts);
  }
  float buffer[2 * 128] = {};
  for (int frame = 0; frame < 2000; ++frame) {
    if (frame == 10 || frame == 700) {
      rendered.noteOn();
      silent.noteOn();
    }
    if (frame == 300) {
      rendered.noteOff();
      silent.noteOff();
    }
    rendered.tick();
    silent.tick();
    rendered.render(buffer, 128);
    ASSERT_EQ(silent.sequencer().currentRow(), rendered.sequencer().currentRow()) << frame;
    ASSERT_EQ(silent.sequencer().position(), rendered.sequencer().position()) << frame;
  }
  // By now it has said "kwIH", waited for the note-off, gone on to "br4AH".
  EXPECT_TRUE(silent.sequencer().waitingForNoteOff());
  EXPECT_STREQ(silent.sequencer().position(), "UHn");
}
