// The file watch on real files: a change is reported once, after it has
// settled, an untouched file never, a file that goes missing not until it is
// back.
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh temporary folder with two watched files, which write overwrites and poll
// checks. The tests measure settling in polls, not in time: one poll notices a change and the next
// reports it, so adding or dropping a poll call changes what a test proves.
class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char dir[] = "/tmp/file_watch_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    a_ = write("a.txt", "one");
    b_ = write("b.txt", "two");
    // The order of adding sets the reported indices: a.txt is 0, b.txt is 1.
    watch_.add(a_);
    watch_.add(b_);
  }
  void TearDown() override {
    std::remove(a_.c_str());
    std::remove(b_.c_str());
    rmdir(dir_.c_str());
  }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the next poll.
    std::ofstream(path) << text;
    return path;
  }
  // The indices one poll reports.
  std::vector<int> poll() {
    int changed[4];
    const int n = watch_.poll(changed, 4);
    return std::vector<int>(changed, changed + n);
  }

  std::string dir_, a_, b_;
  FileWatch watch_;
};

TEST_F(FileWatchTest, UntouchedFilesAreNeverReported) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(poll().empty());
}

TEST_F(FileWatchTest, AChangeIsReportedOnceWhenItHasSettled) {
  write("a.txt", "changed");
  EXPECT_TRUE(poll().empty()) << "seen changing: not yet settled";
  EXPECT_EQ(poll(), std::vector<int>{0});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(poll().empty()) << "reported once only";
}

TEST_F(FileWatchTest, AFileStillBeingWrittenWaitsUntilItStops) {
  write("b.txt", "half");
  EXPECT_TRUE(poll().empty());
  // This second write restarts the wait, so the report comes two polls later.
  write("b.txt", "half and the rest");
  EXPECT_TRUE(poll().empty()) << "changed again since the last poll";
  EXPECT_EQ(poll(), std::vector<int>{1});
}

TEST_F(FileWatchTest, AFileSavedByRenameIsReportedWhenItIsBack) {
  ASSERT_EQ(std::remove(a_.c_str()), 0);
  EXPECT_TRUE(poll().empty());
  EXPECT_TRUE(poll().empty()) << "a missing file is not a change to read";
  // The new name is not watched, and the rename removes it again, leaving the folder empty for
  // rmdir once TearDown has deleted both files.
  write("a.txt.new", "renamed into place");
  ASSERT_EQ(std::rename((a_ + ".new").c_str(), a_.c_str()), 0);
  poll();
  EXPECT_EQ(poll(), std::vector<int>{0});
}

}  // namespace
