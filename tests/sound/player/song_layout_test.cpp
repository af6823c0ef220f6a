// Parsing of SongData: limits, truncation, hostile counts and speech texts.
// Run under AddressSanitizer: every song here sits in a buffer of exactly
// its own size, so a read past the end is caught.
#include "sound/player/song_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/sound/player/song_bytes.h"

namespace {

// Copies of the songs parsed by a test; the layout points into them, so they
// live until the test ends.
std::vector<std::unique_ptr<uint8_t[]>> keptSongs;

SongError parseExact(const std::vector<uint8_t>& song, SongLayout* layout) {
  // A heap block of exactly the song's size (an empty song gets a null pointer).
  keptSongs.emplace_back(song.empty() ? nullptr : new uint8_t[song.size()]);
  if (!song.empty()) std::memcpy(keptSongs.back().get(), song.data(), song.size());
  return parseSong(keptSongs.back().get(), song.size(), layout);
}

SongBytes validSong() {
  SongBytes s;
  s.header(128, 371519);
  s.channel({{0, 60, 100}, {128, 60, 0}}, 2);
  s.emptyChannel();
  s.channel({{0, 40, 90}}, 1);
  for (int c = 3; c < 16; ++c) s.emptyChannel();
  s.tail();
  return s;
}

// The song's head up to and including the globals, so a test can write its
// own globals, patch table and speech block.
SongBytes songUpToGlobals() {
  SongBytes s;
  s.header(128);
  s.channel({{0, 60, 100}});
  for (int c = 1; c < 16; ++c) s.emptyChannel();
  return s;
}

std::vector<uint8_t> onePatchTable(size_t padTo = 0) {
  SongBytes t;
  std::vector<uint8_t> patch(90, 0);
  patch[88] = 1;
  t.u32(4).raw(patch);
  if (t.bytes.size() < padTo) t.bytes.resize(padTo, 0);
  return t.bytes;
}

TEST(SongLayout, AcceptsAWellFormedSong) {
  SongLayout layout;
  ASSERT_EQ(parseExact(validSong().bytes, &layout), SongError::None);
  EXPECT_EQ(layout.ticksPerBeat, 128u);
  EXPECT_EQ(layout.tempo.count, 1u);
  EXPECT_EQ(layout.tempo.value(0).microsPerBeat, 371519u);
  EXPECT_TRUE(layout.channelUsed[0]);
  EXPECT_FALSE(layout.channelUsed[1]);
  EXPECT_TRUE(layout.channelUsed[2]);
  EXPECT_EQ(layout.streams[0][kNoteStream].count, 2u);
  EXPECT_EQ(layout.streams[0][kNoteStream].delta(1), 128u);
  EXPECT_EQ(layout.globalsSize, 23u);
  EXPECT_STREQ(layout.speechTexts[0], " ");
  EXPECT_STREQ(layout.speechTexts[255], " ");
}

TEST(SongLayout, RejectsEveryTruncation) {
  std::vector<uint8_t> song = validSong().bytes;
  for (size_t n = 0; n < song.size(); ++n) {
    SongLayout layout;
    std::vector<uint8_t> head(song.begin(), song.begin() + n);
    EXPECT_EQ(parseExact(head, &layout), SongError::Truncated) << "length " << n;
  }
}

// Counts far beyond the bytes that follow them, at every count of the song.
TEST(SongLayout, RejectsHostileCounts) {
  const std::vector<uint8_t> good = validSong().bytes;
  // Byte offsets of counts in validSong(): tempo count, channel 0's note,
  // program, bend and first controller counts.
  const size_t noteCount0 = 12 + 10;
  const size_t programCount0 = noteCount0 + 4 + 2 * 5;
  const size_t bendCount0 = programCount0 + 4 + 4;
  for (size_t at : {size_t(8), noteCount0, programCount0, bendCount0, bendCount0 + 4}) {
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x01000000u}) {
      std::vector<uint8_t> song = good;
      for (int i = 0; i < 4; ++i) song[at + i] = static_cast<uint8_t>(count >> (8 * i));
      SongLayout layout;
      EXPECT_EQ(parseExact(song, &layout), SongError::Truncated) << at << " " << count;
    }
  }
}

struct SizeCase {
  uint32_t globalsSize;
  uint32_t patchSize;
  SongError expected;
};

class BlockLimits : public testing::TestWithParam<SizeCase> {};

TEST_P(BlockLimits, AtAndPastTheLimit) {
  const SizeCase& c = GetParam();
  SongBytes s = songUpToGlobals();
  s.u32(c.globalsSize);
  // Past the limit the block is not even there: the size alone must refuse it.
  if (c.globalsSize <= kMaxGlobalsSize) s.bytes.resize(s.bytes.size() + c.globalsSize, 0);
  s.u32(c.patchSize);
  if (c.patchSize <= kMaxPatchSize && c.patchSize > 0) s.raw(onePatchTable(c.patchSize));
  s.u32(0);
  SongLayout layout;
  EXPECT_EQ(parseExact(s.bytes, &layout), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockLimits,
                         testing::Values(SizeCase{0, 94, SongError::None},
                                         SizeCase{16384, 94, SongError::None},
                                         SizeCase{16385, 94, SongError::GlobalsTooLarge},
                                         SizeCase{0xFFFFFFFF, 94, SongError::GlobalsTooLarge},
                                         SizeCase{22, 1048576, SongError::None},
                                         SizeCase{22, 1048577, SongError::PatchesTooLarge},
                                         SizeCase{22, 0x80000000, SongError::PatchesTooLarge},
                                         SizeCase{22, 0, SongError::None}));

TEST(SongLayout, ASongWithoutPatchesGetsASilentTable) {
  SongBytes s = songUpToGlobals();
  s.u32(0).u32(0).u32(0);
  SongLayout layout;
  ASSERT_EQ(parseExact(s.bytes, &layout), SongError::None);
  ASSERT_TRUE(patchTableIsSound(layout.patches, layout.patchSize));
  EXPECT_EQ(layout.patches[4 + 88], 0);  // polyphony 0: notes are ignored
}

TEST(SongLayout, RejectsPatchTablesThatPointOutside) {
  struct Case {
    const char* what;
    std::vector<uint8_t> table;
  };
  std::vector<uint8_t> good = onePatchTable();
  std::vector<uint8_t> farOffset = good;
  farOffset[0] = 200;
  std::vector<uint8_t> routesPast = good;
  routesPast[4 + 89] = 5;  // five routes, no bytes for them
  std::vector<uint8_t> twoPrograms = good;
  twoPrograms[0] = 8;  // claims two programs; the second offset is patch bytes
  std::vector<Case> cases = {{"too short", {4, 0, 0}},
                             {"offset past the end", farOffset},
                             {"routes past the end", routesPast},
                             {"second offset garbage", twoPrograms},
                             {"first offset not a multiple of 4", {5, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SongBytes s = songUpToGlobals();
    s.u32(0).u32(static_cast<uint32_t>(c.table.size())).raw(c.table).u32(0);
    SongLayout layout;
    EXPECT_EQ(parseExact(s.bytes, &layout), SongError::BadPatchTable) << c.what;
  }
  EXPECT_TRUE(patchTableIsSound(good.data(), static_cast<uint32_t>(good.size())));
}

TEST(SongLayout, RejectsZeroTicksPerBeat) {
  SongBytes s = validSong();
  for (int i = 0; i < 4; ++i) s.bytes[i] = 0;
  SongLayout layout;
  EXPECT_EQ(parseExact(s.bytes, &layout), SongError::BadTicksPerBeat);
}

// A speech block: textCount, offsets (from the block start), texts.
std::vector<uint8_t> speechBlock(const std::vector<uint32_t>& offsets, const std::string& texts,
                                 uint32_t count) {
  SongBytes b;
  b.u32(count);
  for (uint32_t o : offsets) b.u32(o);
  b.bytes.insert(b.bytes.end(), texts.begin(), texts.end());
  return b.bytes;
}

SongError parseWithSpeech(const std::vector<uint8_t>& block, uint32_t declared, SongLayout* out) {
  SongBytes s = songUpToGlobals();
  s.u32(0).u32(94).raw(onePatchTable()).u32(declared).raw(block);
  return parseExact(s.bytes, out);
}

TEST(SongLayout, SpeechTextsPointIntoTheBlock) {
  std::string texts("!HEH_\0!lOW_\0", 12);
  auto block = speechBlock({12, 18}, texts, 2);
  SongLayout layout;
  ASSERT_EQ(parseWithSpeech(block, static_cast<uint32_t>(block.size()), &layout), SongError::None);
  EXPECT_STREQ(layout.speechTexts[0], "!HEH_");
  EXPECT_STREQ(layout.speechTexts[1], "!lOW_");
  EXPECT_STREQ(layout.speechTexts[2], " ");
}

TEST(SongLayout, BadSpeechTextsFallBackToTheBuiltInText) {
  // Text 0 fine, text 1 starts past the block, text 2 has no terminator.
  std::string texts("ok\0abc", 6);
  auto block = speechBlock({16, 4000, 19}, texts, 3);
  SongLayout layout;
  ASSERT_EQ(parseWithSpeech(block, static_cast<uint32_t>(block.size()), &layout), SongError::None);
  EXPECT_STREQ(layout.speechTexts[0], "ok");
  EXPECT_STREQ(layout.speechTexts[1], " ");
  EXPECT_STREQ(layout.speechTexts[2], " ");
}

TEST(SongLayout, SpeechCountBeyondTheBlockOrTheSlotsIsCut) {
  // Claims a million texts; only the offsets that fit the block are read.
  std::string texts("a\0", 2);
  auto block = speechBlock({8}, texts, 1000000);
  SongLayout layout;
  ASSERT_EQ(parseWithSpeech(block, static_cast<uint32_t>(block.size()), &layout), SongError::None);
  EXPECT_STREQ(layout.speechTexts[0], "a");

  std::vector<uint32_t> offsets(300, 4 + 300 * 4);
  auto many = speechBlock(offsets, std::string("x\0", 2), 300);
  ASSERT_EQ(parseWithSpeech(many, static_cast<uint32_t>(many.size()), &layout), SongError::None);
  EXPECT_STREQ(layout.speechTexts[255], "x");
}

TEST(SongLayout, SpeechSizeOutOfRangeMeansNoBlock) {
  for (uint32_t declared : {0u, 8192u, 0xFFFFFFFFu}) {
    SongLayout layout;
    EXPECT_EQ(parseWithSpeech({}, declared, &layout), SongError::None) << declared;
    EXPECT_STREQ(layout.speechTexts[0], " ");
  }
  SongLayout layout;
  EXPECT_EQ(parseWithSpeech({1, 0}, 8191, &layout), SongError::Truncated);
}

}  // namespace
