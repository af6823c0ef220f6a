// The phoneme frame table: the rows the synthesizer depends on, the running
// sum it is built with, and the build-time packer of data/speech/frames.txt.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "sound/speech/speech_frames.h"
#include "tools/speech/frame_table_codec.h"

using namespace speech;

namespace {

struct FixedRow {
  int row;
  float values[kFieldCount];
};

const FixedRow kFixedRows[] = {
    {0, {490, 60, 1480, 90, 2500, 150, 270, 62, 0, 0, -19, 64, 64, 47, 40, -16, -1, 4, 2}},
    {4, {790, 60, 880, 90, 2500, 150, 270, 62, 0, 0, -19, 64, 63, 43, 36, -16, -1, 15, 2}},
    {18, {490, 60, 1480, 90, 2500, 150, 270, 0, 0, 0, -19, -16, -16, -16, -16, -16, -1, 5, 31}},
    {36, {480, 40, 1000, 170, 2200, 120, 360, 62, 0, 0, -19, 40, 44, 47, -16, 56, -1, 8, 11}},
    {54, {400, 200, 1720, 90, 2620, 220, 270, 0, 32, 60, -19, -16, 42, 42, 54, 50, 45, 12, 18}},
};

std::string readFramesText() {
  std::ifstream in(VANTOBEL_SPEECH_FRAMES_TXT);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(SpeechFrameTable, FixedRowsComeOutExact) {
  const FrameTable& table = frameTable();
  for (const FixedRow& fixed : kFixedRows) {
    for (int f = 0; f < kFieldCount; ++f) {
      EXPECT_EQ(table.rows[fixed.row][f], fixed.values[f])
          << "row " << fixed.row << " field " << kFieldNames[f];
    }
  }
}

TEST(SpeechFrameTable, RunningSumCarriesAcrossFieldsAndIsScaled) {
  // All deltas 1: the sum after k deltas is k + 1, never restarting per field.
  int8_t ones[kDeltaCount];
  for (int8_t& d : ones) d = 1;
  FrameTable table;
  buildFrameTable(ones, &table);
  for (int f : {0, 2, 7, 18}) {
    for (int r : {0, 68}) {
      EXPECT_EQ(table.rows[r][f], float((f * kRowCount + r + 1) * kFieldScale[f]))
          << "row " << r << " field " << f;
    }
  }
}

TEST(SpeechFrameTable, EveryPlayedRowHasALengthAndADominance) {
  // A zero dominance would divide the glide exponent by zero; a zero duration
  // still plays one frame, but no row is meant to.
  const FrameTable& table = frameTable();
  for (const PhonemeEntry& entry : kPhonemes) {
    for (int8_t row : entry.rows) {
      if (row == kNoRow) continue;
      ASSERT_GE(row, 0);
      ASSERT_LT(row, kRowCount);
      EXPECT_GE(table.rows[row][kDuration], 1.0f) << entry.name;
      EXPECT_GE(table.rows[row][kDominance], 1.0f) << entry.name;
    }
  }
}

TEST(SpeechFrameCodec, DataFilePacksToTheBuiltDeltas) {
  FrameTableSource source;
  std::vector<int8_t> deltas;
  std::string error;
  ASSERT_TRUE(parseFrameTable(readFramesText(), &source, &error)) << error;
  ASSERT_TRUE(packFrameDeltas(source, &deltas, &error)) << error;
  ASSERT_EQ(deltas.size(), size_t(kDeltaCount));
  for (int i = 0; i < kDeltaCount; ++i) EXPECT_EQ(deltas[i], frameDeltas[i]) << "delta " << i;
  EXPECT_EQ(source.names[4], "aa");
}

namespace {

// Replaces one value of the data file's rows before packing.
struct BadValue {
  int row;
  int field;
  int value;
  const char* messagePart;
};

}  // namespace

TEST(SpeechFrameCodec, RejectsValuesThatCannotBeStored) {
  const BadValue cases[] = {
      {4, kF2, 890, "row 4 (aa), field F2: 890 is not a multiple of 20"},
      {17, kB1, 55, "row 17 (iy), field B1: 55 is not a multiple of 10"},
      // 2400 Hz is 240 steps of 10 while row 4's 790 Hz is 79: too far.
      {5, kF1, 2400, "row 5 (ao), field F1: 2400 is 161 steps"},
      {6, kF1, -800, "row 6 (b-closure), field F1: -800 is -137 steps"},
      // The first row of a field is stored relative to the last of the one before.
      {0, kB1, 1590, "row 0 (ax), field B1: 1590 is 135 steps"},
      {0, kF1, 1280, "row 0 (ax), field F1: 1280 is 128 steps"},
      // The step from row 4's voicing down to the int minimum does not wrap.
      {5, kVoicing, INT_MIN, "row 5 (ao), field AV: -2147483648 is -2147483710 steps"},
  };
  FrameTableSource good;
  std::string error;
  ASSERT_TRUE(parseFrameTable(readFramesText(), &good, &error)) << error;
  for (const BadValue& c : cases) {
    FrameTableSource table = good;
    table.values[c.row][c.field] = c.value;
    std::vector<int8_t> deltas;
    EXPECT_FALSE(packFrameDeltas(table, &deltas, &error)) << c.messagePart;
    EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
  }
  // The extremes of a signed byte still pack: 127 steps up from 0 at row 0.
  FrameTableSource edge = good;
  edge.values[0][kF1] = 1270;
  edge.values[1][kF1] = 1270 - 1280;  // then 128 steps down
  std::vector<int8_t> deltas;
  EXPECT_TRUE(packFrameDeltas(edge, &deltas, &error)) << error;
}

TEST(SpeechFrameCodec, RejectsMalformedText) {
  std::string text = readFramesText();
  struct Case {
    std::string text;
    const char* messagePart;
  };
  size_t row5 = text.find("\n5   ao");
  ASSERT_NE(row5, std::string::npos);
  std::string withoutRow5 = text.substr(0, row5) + text.substr(text.find('\n', row5 + 1));
  const Case cases[] = {
      {withoutRow5, "row 5 is missing"},
      {text + "5 again 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", "row 5 appears twice"},
      {text + "69 extra 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", "row 69 is outside 0-68"},
      {withoutRow5 + "5 ao 570 60 840\n", "row 5 (ao) needs 19 integers, field B2"},
      {withoutRow5 + "5 ao 570 60 840 90 2400 150 270 62 0 0 -19 64 62 43 36 -16 -1 14 2 7\n",
       "has more than 19 values"},
  };
  for (const Case& c : cases) {
    FrameTableSource table;
    std::string error;
    EXPECT_FALSE(parseFrameTable(c.text, &table, &error)) << c.messagePart;
    EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
  }
}
