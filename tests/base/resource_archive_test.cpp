// Resource archive mounting and lookup: well-formed archives from a
// test-local writer and from the build's packer, the shipped archives, and
// cut-short or hostile archives that must not make the mount read outside the
// bytes it was given. The hostile archives sit in exactly sized heap blocks
// so that AddressSanitizer sees any read past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/resource_archive.h"
#include "data/embedded.h"

// Mounts archives from memory into a text table and a sized table, then checks what lookups by
// name return. An archive, as writeArchive builds it, is an entry count, one record per entry
// (offset, size, zero-terminated name) and then the data, with offsets counted from the end of the
// records. Most tests build bytes, mount them through mountBoth and read them back with findText,
// findFile or fileText. The tables outlive a single test, so the fixture clears them before and
// after each one. Embedded archives are compared with readArchive, a separate parser.
extern const EmbeddedBlob fixtureArchive;

namespace {

using Bytes = std::vector<unsigned char>;

// The data may contain zero bytes, so it is compared by length; the name may not, because a zero
// ends it in the archive.
struct StoredFile {
  std::string name;
  std::string data;
};

void putName(Bytes& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

// Packed like the build's packer: offsets in entry order from 0.
Bytes writeArchive(const std::vector<StoredFile>& files) {
  Bytes out;
  putU32(out, static_cast<uint32_t>(files.size()));
  // For "alpha" and "beta" under the names a and b, the offsets are 0 and 5 and the sizes 5 and 4.
  // The archive is then 4 + 10 + 10 + 9 = 33 bytes long.
  uint32_t offset = 0;
  for (const StoredFile& f : files) {
    putU32(out, offset);
    putU32(out, static_cast<uint32_t>(f.data.size()));
    putName(out, f.name);
    offset += static_cast<uint32_t>(f.data.size());
  }
  for (const StoredFile& f : files) out.insert(out.end(), f.data.begin(), f.data.end());
  return out;
}

// An independent reader of a well-formed archive, to compare the mount with.
std::vector<StoredFile> readArchive(const unsigned char* bytes, size_t size) {
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // The lowest byte comes first, so 2, 1, 0, 0 reads as 258. The cast comes before the shift so
    // that a high top byte does not shift into the sign bit of an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
  };
  std::vector<StoredFile> files;
  // Beyond the count nothing is checked against size, so only well-formed archives may be passed
  // in.
  if (size < 4) return files;
  const uint32_t count = u32(0);
  size_t pos = 4;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (uint32_t i = 0; i < count; ++i) {
    spans.push_back({u32(pos), u32(pos + 4)});
    std::string name(reinterpret_cast<const char*>(bytes + pos + 8));
    pos += 8 + name.size() + 1;
    files.push_back({name, ""});
  }
  // A second pass is needed because the data starts where the last record ends, and pos reaches
  // that place only after all the records are read.
  for (uint32_t i = 0; i < count; ++i) {
    files[i].data.assign(reinterpret_cast<const char*>(bytes + pos + spans[i].first),
                         spans[i].second);
  }
  return files;
}

// A heap block of exactly the archive's size.
struct ExactBlock {
  explicit ExactBlock(const Bytes& b) : size(static_cast<uint32_t>(b.size())) {
    // An empty archive still gets a one-byte block, so the pointer is valid while size stays 0.
    bytes = std::make_unique<unsigned char[]>(b.size() ? b.size() : 1);
    if (!b.empty()) std::memcpy(bytes.get(), b.data(), b.size());
  }
  std::unique_ptr<unsigned char[]> bytes;
  uint32_t size;
};

// The block is freed on return, so every lookup after this call depends on the tables having
// copied the names and data.
void mountBoth(const Bytes& archive) {
  ExactBlock block(archive);
  mountTextArchive(block.bytes.get(), block.size);
  mountSizedArchive(block.bytes.get(), block.size);
}

// Turns a miss into a visible marker, so a failed comparison prints "<missing>" and no string is
// built from a null pointer. The length comes from the table, which keeps embedded zeros.
std::string fileText(const char* name) {
  uint32_t size = 0;
  const unsigned char* data = findFile(name, &size);
  return data ? std::string(reinterpret_cast<const char*>(data), size) : "<missing>";
}

class ResourceArchiveTest : public testing::Test {
 protected:
  void SetUp() override { clearArchiveTables(); }
  void TearDown() override { clearArchiveTables(); }
};

TEST_F(ResourceArchiveTest, LookupIsExactAndCaseSensitive) {
  mountBoth(writeArchive({{"Common.vsf", "void main(){}"}, {"Common.fsf", "x"}}));
  ASSERT_NE(findText("Common.vsf"), nullptr);
  EXPECT_STREQ(findText("Common.vsf"), "void main(){}");
  // The misses cover a change of case, a name one character short, a name one character long and
  // the empty name, so neither prefix matching nor case folding would pass.
  for (const char* miss : {"common.vsf", "Common.vs", "Common.vsfx", "", "COMMON.VSF"}) {
    EXPECT_EQ(findText(miss), nullptr) << miss;
    EXPECT_EQ(findFile(miss, nullptr), nullptr) << miss;
  }
  EXPECT_EQ(findText(nullptr), nullptr);
}

TEST_F(ResourceArchiveTest, TextIsTheStoredBytesPlusZeroAndCopiedOut) {
  Bytes archive = writeArchive({{"a", "first"}, {"b", std::string("mid\0dle", 7)}, {"c", ""}});
  {
    ExactBlock block(archive);
    mountTextArchive(block.bytes.get(), block.size);
    mountSizedArchive(block.bytes.get(), block.size);
  }  // the tables keep their own copies once the archive is gone
  EXPECT_STREQ(findText("a"), "first");
  // Compares eight bytes, the seven stored ones plus the added zero; a string comparison would
  // stop after "mid".
  EXPECT_EQ(std::memcmp(findText("b"), "mid\0dle\0", 8), 0);
  EXPECT_STREQ(findText("c"), "");
  uint32_t size = 99;
  const unsigned char* data = findFile("b", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(data[7], 0);  // the sized buffer has one spare zero byte too
  // An empty file is found, with size 0. The non-null pointer is what tells it from a missing
  // name.
  ASSERT_NE(findFile("c", &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(ResourceArchiveTest, MissingNameLeavesSizeUntouched) {
  mountBoth(writeArchive({{"Dropcam.anm", std::string(60, 'd')}}));
  // A recognisable value shows whether a failed lookup writes to the size. Callers therefore have
  // to check the pointer before they use the size.
  uint32_t size = 12345;
  EXPECT_EQ(findFile("DropcamAim.anm", &size), nullptr);
  EXPECT_EQ(size, 12345u);
  EXPECT_EQ(fileText("Dropcam.anm"), std::string(60, 'd'));
}

// Lookup relies neither on packed order nor on offsets growing.
TEST_F(ResourceArchiveTest, OffsetsInAnyOrderAndFirstEqualNameWins) {
  Bytes archive;
  putU32(archive, 3);
  putU32(archive, 6);  // "one" stored last
  putU32(archive, 3);
  putName(archive, "one");
  putU32(archive, 0);
  putU32(archive, 3);
  putName(archive, "two");
  putU32(archive, 3);
  putU32(archive, 3);
  putName(archive, "one");
  // Offsets 0, 3 and 6 hold TWO, xxx and ONE. The first record named "one" points at 6, so "xxx"
  // would come back if the later duplicate won. The length 9 leaves out the literal's terminator.
  const char data[] = "TWOxxxONE";
  archive.insert(archive.end(), data, data + 9);
  mountBoth(archive);
  EXPECT_EQ(fileText("one"), "ONE");
  EXPECT_EQ(fileText("two"), "TWO");
  EXPECT_EQ(mountedFileCount(), 3u);
}

// Sources read from files replace the embedded entry that lookups find.
TEST_F(ResourceArchiveTest, StoringReplacesTheEntryFoundOrAddsOne) {
  mountBoth(writeArchive({{"Floor.fsf", "old"}, {"Floor.fsf", "shadowed"}}));
  const std::string text = "new text";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  ASSERT_TRUE(storeText("Floor.fsf", bytes, static_cast<uint32_t>(text.size())));
  // Only the first three bytes are stored, so the entry reads back as "new".
  ASSERT_TRUE(storeFile("Extra.anm", bytes, 3));
  EXPECT_STREQ(findText("Floor.fsf"), "new text");
  // The replacement happens in place, so the count stays at two and the second "Floor.fsf" remains
  // behind the first.
  EXPECT_EQ(mountedTextCount(), 2u);
  EXPECT_EQ(fileText("Extra.anm"), "new");
  // The two mounted entries hold indexes 0 and 1, so the added one is at 2, and 3 is the first
  // index past the end.
  EXPECT_STREQ(mountedFileName(2), "Extra.anm");
  EXPECT_EQ(mountedFileName(3), nullptr);
}

TEST_F(ResourceArchiveTest, MountsAppendToTheTable) {
  mountBoth(writeArchive({{"a", "1"}}));
  mountBoth(writeArchive({{"b", "2"}, {"a", "shadowed"}}));
  EXPECT_EQ(mountedTextCount(), 3u);
  // The earlier mount wins, so mounting a later archive cannot override an entry; replacing one
  // takes storeText or storeFile.
  EXPECT_STREQ(findText("a"), "1");
  EXPECT_STREQ(findText("b"), "2");
}

struct HostileCase {
  const char* what;
  Bytes archive;
  std::vector<std::string> mounted;  // names expected in the table afterwards
};

// The count is written as given and need not match the records added afterwards, which is how the
// cases lie about it.
Bytes entryHeader(uint32_t count) {
  Bytes b;
  putU32(b, count);
  return b;
}

// Takes the bytes by value and returns them, so calls nest into one expression. Records must be
// added before withData, since the data follows the last record.
Bytes withEntry(Bytes b, uint32_t offset, uint32_t size, const std::string& name) {
  putU32(b, offset);
  putU32(b, size);
  putName(b, name);
  return b;
}

Bytes withData(Bytes b, const std::string& data) {
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// drop must not exceed the archive's size, or the unsigned subtraction wraps to a huge length.
Bytes cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

// Two rules decide the expected names. If the records cannot be read to the end, nothing is
// mounted, not even complete earlier entries: "count one too many" has a whole record for a. If
// the records are complete, an entry whose data lies outside loses only itself, and the others
// stay.
std::vector<HostileCase> hostileCases() {
  const Bytes good = writeArchive({{"a", "alpha"}, {"b", "beta"}});
  Bytes noTerminator = entryHeader(1);
  putU32(noTerminator, 0);
  putU32(noTerminator, 0);
  // The block ends right after "no", so a search for the name's end finds no zero inside it.
  noTerminator.push_back('n');
  noTerminator.push_back('o');
  // The good archive has 33 bytes. Dropping 11 leaves 22, which ends just before the second name's
  // first character. Dropping 1 leaves eight data bytes: a still fits with 0 + 5, but b needs 5 +
  // 4 = 9. In the wrapping case 0xFFFFFFF0 + 0x20 becomes 0x10 in 32 bits, so the sum alone looks
  // small. An empty entry at the very end reads no bytes and is accepted.
  return {
      {"empty archive", {}, {}},
      {"count cut short", {2, 0, 0}, {}},
      {"count without entries", entryHeader(1), {}},
      {"huge count", withData(withEntry(entryHeader(0xFFFFFFFFu), 0, 1, "a"), "x"), {}},
      {"count one too many", withData(withEntry(entryHeader(2), 0, 1, "a"), "x"), {}},
      {"record cut inside offset", cut(withEntry(entryHeader(1), 0, 0, "a"), 8), {}},
      {"record cut inside size", cut(withEntry(entryHeader(1), 0, 0, "a"), 4), {}},
      {"name without terminator", noTerminator, {}},
      {"table cut inside second name", cut(good, 9 + 1 + 1), {}},
      {"data cut by one byte", cut(good, 1), {"a"}},
      {"offset past the end",
       withData(withEntry(withEntry(entryHeader(2), 0, 2, "ok"), 5, 1, "far"), "okZ"),
       {"ok"}},
      {"size past the end", withData(withEntry(entryHeader(1), 0, 4, "big"), "abc"), {}},
      {"offset and size wrap 32 bits",
       withData(withEntry(withEntry(entryHeader(2), 0xFFFFFFF0u, 0x20, "wrap"), 0, 1, "ok"), "k"),
       {"ok"}},
      {"size near 4 GiB", withData(withEntry(entryHeader(1), 0, 0xFFFFFFFFu, "huge"), "abc"), {}},
      {"zero size at the very end", withEntry(entryHeader(1), 0, 0, "empty"), {"empty"}},
      {"data ending exactly at the end", good, {"a", "b"}},
  };
}

TEST_F(ResourceArchiveTest, HostileArchivesMountOnlyWhatLiesInside) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    // The fixture clears only between tests, so each case has to empty the tables itself or the
    // counts would add up.
    clearArchiveTables();
    mountBoth(c.archive);
    EXPECT_EQ(mountedTextCount(), c.mounted.size());
    EXPECT_EQ(mountedFileCount(), c.mounted.size());
    for (const std::string& name : c.mounted) EXPECT_NE(findText(name.c_str()), nullptr) << name;
  }
}

TEST_F(ResourceArchiveTest, EntriesPastTheCapacityAreIgnored) {
  std::vector<StoredFile> files;
  // Each file's text is its own number, so a lookup that lands on the wrong entry shows which one
  // it hit. 300 files are more than the table takes: f255, the 256th, is the last one kept.
  for (int i = 0; i < 300; ++i) files.push_back({"f" + std::to_string(i), std::to_string(i)});
  mountBoth(writeArchive(files));
  EXPECT_EQ(mountedFileCount(), kArchiveTableCapacity);
  EXPECT_EQ(fileText("f0"), "0");
  EXPECT_EQ(fileText("f255"), "255");
  EXPECT_EQ(findFile("f256", nullptr), nullptr);
  // A full table takes nothing more from later mounts either.
  mountBoth(writeArchive({{"late", "x"}}));
  EXPECT_EQ(findFile("late", nullptr), nullptr);
  EXPECT_EQ(mountedTextCount(), kArchiveTableCapacity);
}

std::string readSourceFile(const std::string& name) {
  std::string path = std::string(FIXTURE_DIR) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  // The marker names the path, so an unreadable file fails the comparison with its cause in the
  // message instead of passing as an empty file.
  if (!f) return "<unreadable " + path + ">";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Round trip through the build's own packer.
TEST_F(ResourceArchiveTest, PackedByTheBuildToolRoundTrips) {
  // The same archive goes into both tables, so each name can be checked once with its full length
  // and once as text.
  mountTextArchive(fixtureArchive.bytes, fixtureArchive.size);
  mountSizedArchive(fixtureArchive.bytes, fixtureArchive.size);
  const char* names[] = {"Common.vsf", "Empty.anm", "Track.anm"};
  EXPECT_EQ(mountedFileCount(), 3u);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string want = readSourceFile(name);
    EXPECT_EQ(fileText(name), want);
    ASSERT_NE(findText(name), nullptr);
    // As a C string the text ends at its first zero byte, so the expected bytes are cut there too.
    // Without a zero, find returns npos and substr keeps everything.
    EXPECT_EQ(std::string(findText(name)), want.substr(0, want.find('\0')));
  }
}

// The mounted count is compared with this one archive's entries, so the table must be empty on
// entry.
void expectWellFormed(const EmbeddedBlob& blob, bool text) {
  const std::vector<StoredFile> stored = readArchive(blob.bytes, blob.size);
  if (text) {
    mountTextArchive(blob.bytes, blob.size);
    EXPECT_EQ(mountedTextCount(), stored.size());
  } else {
    mountSizedArchive(blob.bytes, blob.size);
    EXPECT_EQ(mountedFileCount(), stored.size());
  }
  for (const StoredFile& f : stored) {
    SCOPED_TRACE(f.name);
    if (text) {
      ASSERT_NE(findText(f.name.c_str()), nullptr);
      EXPECT_EQ(findText(f.name.c_str()), f.data.substr(0, f.data.find('\0')));
    } else {
      EXPECT_EQ(fileText(f.name.c_str()), f.data);
    }
  }
}

TEST_F(ResourceArchiveTest, ShippedShaderArchiveIsWellFormed) {
  // The count alone takes four bytes. A shorter blob would read as having no entries, and the
  // comparison could then pass without checking anything.
  ASSERT_GE(shaderArchive.size, 4u);
  expectWellFormed(shaderArchive, true);
}

TEST_F(ResourceArchiveTest, ShippedPathArchiveIsWellFormed) {
  ASSERT_GE(pathArchive.size, 4u);
  expectWellFormed(pathArchive, false);
}

// Reads the blob directly, without the mounted tables, and keeps the names in record order.
std::vector<std::string> storedNames(const EmbeddedBlob& blob) {
  std::vector<std::string> names;
  for (const StoredFile& f : readArchive(blob.bytes, blob.size)) names.push_back(f.name);
  return names;
}

TEST_F(ResourceArchiveTest, ShippedArchivesHoldTheShowsFilesInStoredOrder) {
  // The comparison covers names, number and order, so adding, removing or renaming a packed file
  // means changing these lists too.
  const std::vector<std::string> shaders = {
      "Colored.fsf",    "Colored.vsf",        "ColoredTorus.vsf",       "Common.fsf",
      "Common.vsf",     "DoNothing.fsf",      "DoNothing.vsf",          "EarlyZ.fsf",
      "EarlyZ.vsf",     "EarlyZScaled.vsf",   "EarlyZTorus.vsf",        "Floor.fsf",
      "Floor.vsf",      "FontGlowing.fsf",    "FontOutline.fsf",        "FontOutline.vsf",
      "LogoFont.fsf",   "LogoFont.vsf",       "MotionblurAndBloom.fsf", "ToVelocity.fsf",
      "ToVelocity.vsf", "ToVelocityTorus.vsf"};
  const std::vector<std::string> paths = {
      "Dropcam.anm",        "DropcamAim.anm",        "InvitesYou.anm", "InvitesYou.anm.org",
      "InvitesYouAim.anm",  "InvitesYouAim.anm.org", "LogoIntro.anm",  "LogoIntroAim.anm",
      "textDemoParty.anm",  "textInvitesYou.anm",    "textDrelbo.anm", "textNoOther.anm",
      "textNoWannabes.anm", "textReclaim.anm",       "TorusA.anm",     "TorusAaim.anm",
      "treecam2.anm",       "treecam2Aim.anm"};
  EXPECT_EQ(storedNames(shaderArchive), shaders);
  EXPECT_EQ(storedNames(pathArchive), paths);
}

// The show's own lookups: case matters, and entries nothing asks for (the
// .org copies) are mounted like the others.
TEST_F(ResourceArchiveTest, ShippedArchivesAnswerTheShowsLookups) {
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  mountTextArchive(shaderArchive.bytes, shaderArchive.size);
  EXPECT_NE(findText("Common.vsf"), nullptr);
  EXPECT_EQ(findText("common.vsf"), nullptr);
  uint32_t size = 0;
  EXPECT_NE(findFile("Dropcam.anm", &size), nullptr);
  // The exact size shows that the lookup returned the stored length; the loop below then reuses
  // the variable without checking it.
  EXPECT_EQ(size, 60u);
  for (const char* name : {"InvitesYou.anm.org", "InvitesYouAim.anm.org", "textDemoParty.anm"}) {
    EXPECT_NE(findFile(name, &size), nullptr) << name;
  }
  EXPECT_EQ(findText("Dropcam.anm"), nullptr);  // each archive goes into its own table
}

}  // namespace
