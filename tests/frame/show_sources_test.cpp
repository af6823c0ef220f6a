// A source tree's files loaded over the built-in content, per kind: a good
// change is taken, a bad one keeps the last good version and names its file
// and line, and a camera path that would overflow is refused. The tree is a
// copy of this checkout's data/ and shaders/ in a temporary folder; the
// show is started offline (the shaders are tried against its programs, the
// score is played by its player).
#include "frame/show_sources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/resource_archive.h"
#include "content/camera_path.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"

namespace {

// Each test writes a changed text into a temporary copy of the tree, loads that one file and
// checks the outcome, the error lines and what the program then finds under the file's name or
// plays. The folder, the source list and the show are static and shared by the whole suite, so an
// edit made in one test remains unless it is put back. Expected error positions are built from the
// file's path and a line number that is either fixed by a short text or counted from the text
// written.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void writeAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class ShowSourcesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A writable array, since mkdtemp replaces the six X's in place with the name it creates.
    char dir[] = "/tmp/show_sources_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    root_ = dir;
    const std::string copy =
        "cp -r '" VANTOBEL_SOURCE_DIR "/data' '" VANTOBEL_SOURCE_DIR "/shaders' '" + root_ + "/'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    sources_ = new ShowSources;
    std::string error, note;
    ASSERT_TRUE(sources_->open(root_, &error, &note)) << error;
    mountShowArchives();
    sources_->listFiles();
    show_ = new Show;
    ASSERT_EQ(startShow(*show_, ShowMode::Offline), 0);
  }
  static void TearDownTestSuite() {
    endShow();
    std::system(("rm -rf '" + root_ + "'").c_str());
  }

  // A missing name fails the test but does not stop it: the caller goes on with index 0.
  static int indexOf(const std::string& name) {
    const std::vector<SourceFile>& files = sources_->files();
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not among the tree's files";
    return 0;
  }
  // Writes `text` into the tree's file of `name` and loads it.
  static SourceOutcome edit(const std::string& name, const std::string& text,
                            std::vector<std::string>* errors) {
    const int i = indexOf(name);
    writeAll(sources_->files()[i].path, text);
    return sources_->load(i, errors);
  }
  static std::string pathOf(const std::string& name) {
    return sources_->files()[indexOf(name)].path;
  }
  // Copied with its explicit size because the compiled path is binary and may hold zero bytes. The
  // copy also stays comparable after a later load. A name that is not found gives an empty string.
  static std::string anmOf(const char* name) {
    uint32_t size = 0;
    const unsigned char* bytes = findFile(name, &size);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  static std::string root_;
  static ShowSources* sources_;
  static Show* show_;
};
std::string ShowSourcesTest::root_;
ShowSources* ShowSourcesTest::sources_ = nullptr;
Show* ShowSourcesTest::show_ = nullptr;

TEST_F(ShowSourcesTest, ATreeWithNeitherFolderIsRefusedByName) {
  ShowSources other;
  std::string error, note;
  // The folder exists but is one level too deep, so the error has to say what is lacking and also
  // hint at the likely mistake.
  EXPECT_FALSE(other.open(root_ + "/data", &error, &note));
  EXPECT_NE(error.find("holds neither data/ nor shaders/"), std::string::npos) << error;
  EXPECT_NE(error.find("looks like its data/ folder"), std::string::npos) << error;
  EXPECT_FALSE(other.open(root_ + "/nothing", &error, &note));
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
}

TEST_F(ShowSourcesTest, CameraPathGoodBadAndOverflowing) {
  std::vector<std::string> errors;
  EXPECT_EQ(edit("DropcamAim.anm", "0 1 2 3\n6 4 5 6\n", &errors), SourceOutcome::Taken)
      << joined(errors);
  const std::string good = anmOf("DropcamAim.anm");
  auto path = loadCameraPath("DropcamAim.anm");
  ASSERT_NE(path, nullptr);
  // The second key is at time 6 with x, y, z of 4, 5, 6, so z there must be exactly 6.
  EXPECT_EQ(path->value(6.0, 0).z, 6.0f) << "the new keys are the ones loaded";

  struct Case {
    const char* text;
    int line;
    const char* why;
  };
  const Case bad[] = {
      {"0 1 2 3\n# a comment\n6 4 5 6\n6 7 8 9\n", 4, "key times must increase"},
      {"0 1 2 3\n1 2 3\n", 2, "expected `time x y z`"},
      {"0 1 2 3\n  \t\n\nl0 2 3 4\n", 4, "expected `time x y z`"},
      {"0 0 0 0\n1 -2e38 0 0\n2 2e38 0 0\n3 0 0 0\n", 3, "the x value lies too far"},
  };
  for (const Case& c : bad) {
    // The same vector goes into every load, so a message left from the case before could otherwise
    // match.
    errors.clear();
    EXPECT_EQ(edit("DropcamAim.anm", c.text, &errors), SourceOutcome::Refused) << c.text;
    const std::string said = joined(errors);
    EXPECT_NE(said.find(pathOf("DropcamAim.anm") + ":" + std::to_string(c.line) + ": " + c.why),
              std::string::npos)
        << said;
    EXPECT_EQ(anmOf("DropcamAim.anm"), good) << "the last good path stays";
  }
}

TEST_F(ShowSourcesTest, ShaderGoodAndBad) {
  const std::string shipped = readAll(pathOf("Floor.fsf"));
  std::vector<std::string> errors;
  // An added comment leaves the program's meaning alone but changes the text, so the exact
  // comparison below can tell the new source from the shipped one.
  const std::string good = shipped + "\n// edited while the show runs\n";
  EXPECT_EQ(edit("Floor.fsf", good, &errors), SourceOutcome::Taken) << joined(errors);
  EXPECT_EQ(std::string(findText("Floor.fsf")), good);

  errors.clear();
  // The broken line is last and ends in a newline, so the number of newlines in the text is also
  // that line's number.
  const std::string bad = good + "void broken( {\n";
  EXPECT_EQ(edit("Floor.fsf", bad, &errors), SourceOutcome::Refused);
  const std::string said = joined(errors);
  EXPECT_NE(said.find(pathOf("Floor.fsf") + ":" + std::to_string(lineCount(bad)) + ": "),
            std::string::npos)
      << said;
  EXPECT_EQ(std::string(findText("Floor.fsf")), good) << "the last good source stays";

  // A fault in the shared library is placed in its own file, not in the
  // lit program's source it is joined to.
  errors.clear();
  const std::string common = readAll(pathOf("Common.fsf"));
  EXPECT_EQ(edit("Common.fsf", "float broken = ;\n" + common, &errors), SourceOutcome::Refused);
  EXPECT_NE(joined(errors).find(pathOf("Common.fsf") + ":1: "), std::string::npos)
      << joined(errors);
  // Only the files on disk are put back. Nothing is loaded after this, so the edited Floor.fsf
  // stays the one in use.
  writeAll(pathOf("Floor.fsf"), shipped);
  writeAll(pathOf("Common.fsf"), common);
}

// A second of the song from 10 s on, as the show's player plays it.
std::vector<int16_t> aSecond() {
  // Each call seeks to 10 s first, so two results differ only if the score does. The buffer holds
  // 44100 frames of two samples each.
  playShowSoundAt(10.0);
  std::vector<int16_t> pcm(2 * 44100);
  renderShowSound(pcm.data(), 44100);
  return pcm;
}

TEST_F(ShowSourcesTest, ScoreGoodAndBad) {
  const std::string shipped = readAll(pathOf("vantobel.song"));
  const std::vector<int16_t> before = aSecond();
  // Half the tempo: the same notes come later.
  std::string slower = shipped;
  // The leading newline ties the match to the start of a line, so the word inside another line is
  // not taken.
  const size_t tempo = slower.find("\ntempo ");
  ASSERT_NE(tempo, std::string::npos);
  // The search for the line's end starts one past the newline already found. The replaced range
  // stops before the next newline, so the line count stays the same.
  slower.replace(tempo, slower.find('\n', tempo + 1) - tempo, "\ntempo 1:1:0 80 4/4 8");
  std::vector<std::string> errors;
  EXPECT_EQ(edit("vantobel.song", slower, &errors), SourceOutcome::Taken) << joined(errors);
  const std::vector<int16_t> after = aSecond();
  EXPECT_NE(before, after) << "the player plays the new score";

  errors.clear();
  const int line = lineCount(slower.substr(0, tempo + 1)) + 1;
  std::string bad = slower;
  bad.insert(tempo + 1, "no such statement\n");
  EXPECT_EQ(edit("vantobel.song", bad, &errors), SourceOutcome::Refused);
  EXPECT_NE(joined(errors).find(pathOf("vantobel.song") + ":" + std::to_string(line) + ":"),
            std::string::npos)
      << joined(errors);
  EXPECT_EQ(aSecond(), after) << "the last good score plays on";
}

}  // namespace
