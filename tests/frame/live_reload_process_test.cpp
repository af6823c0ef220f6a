// `vantobel --data DIR --window` as someone working on the show runs it: it
// starts from a copy of the source tree, takes an edited camera path while
// it runs, and reports a broken shader with its file and line on standard
// error without ending.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/frame/child_process.h"
#include "tests/frame/x_session.h"

namespace {

const std::string kShow = VANTOBEL_SHOW_BINARY;

// True once the show's standard error holds `text` (after `from`).
bool waitForText(ChildProcess& show, const std::string& text, double seconds, size_t from = 0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const std::string err = show.stderrText();
    if (err.size() > from && err.find(text, from) != std::string::npos) return true;
    if (!show.running()) return false;
    sleepSeconds(0.1);
  }
  return false;
}

void appendTo(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

TEST(LiveReloadProcess, TakesAnEditedPathAndReportsABrokenShaderWithoutEnding) {
  char dir[] = "/tmp/live_reload_process.XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string root = dir;
  ASSERT_TRUE(runCommand(
      "cp -r '" VANTOBEL_SOURCE_DIR "/data' '" VANTOBEL_SOURCE_DIR "/shaders' '" + root + "/'"));
  PrivateXServer x("800x600x24");
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"},
                         {"--window", "--data", root}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  ASSERT_TRUE(waitForText(show, "edits are reloaded", 60)) << show.stderrText();

  // The opening's eye path, its last key moved: taken, and the show run
  // again to where it was.
  const std::string path = root + "/data/paths/treecam2.anm.txt";
  appendTo(path, "200 0 400 0\n");
  ASSERT_TRUE(waitForText(show, "vantobel: reloaded " + path, 30)) << show.stderrText();
  ASSERT_TRUE(waitForText(show, "vantobel: running the show again to ", 5)) << show.stderrText();

  // A shader that does not compile: named with its line, the show goes on.
  const size_t before = show.stderrText().size();
  const std::string shader = root + "/shaders/Floor.fsf";
  appendTo(shader, "\nvoid broken( {\n");
  EXPECT_TRUE(waitForText(show, shader + ":", 60, before)) << show.stderrText();
  EXPECT_TRUE(waitForText(show, "keeps its last good version", 5, before)) << show.stderrText();
  sleepSeconds(1.0);
  EXPECT_TRUE(show.running()) << show.stderrText();

  show.signal(SIGTERM);
  EXPECT_EQ(show.wait(20), 0) << show.stderrText();
  runCommand("rm -rf '" + root + "'");
}

}  // namespace
