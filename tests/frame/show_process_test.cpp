// The shipped show as a user starts it: under an X server, without one, on a
// driver that lacks a needed extension, with a refused full-screen mode, and
// the ways it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/frame/child_process.h"
#include "tests/frame/x_session.h"

namespace {

const std::string kShow = VANTOBEL_SHOW_BINARY;
const char kGlSupport[] =
    "Program requires OpenGL 2.0 support AND Full FBO support (including glBlitFramebufferEXT) "
    "please update your drivers";
const char kRefusedMode[] = "The Requested Fullscreen Mode Is Not Supported By";
const char kNoWindow[] = "vantobel: cannot open the window: ";
// The screen the show's full-screen mode fits exactly.
const char kShowScreen[] = "800x600x24";

TEST(ShowProcess, RunsAndEndsCleanlyOnSigterm) {
  PrivateXServer x(kShowScreen);
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  sleepSeconds(1.5);
  ASSERT_TRUE(show.running()) << show.stderrText();
  show.signal(SIGTERM);
  EXPECT_EQ(show.wait(10), 0) << show.stderrText();
}

// Without a sound device the show runs silent and says so, once.
TEST(ShowProcess, WithoutASoundDeviceRunsSilentAndSaysSo) {
  PrivateXServer x(kShowScreen);
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=no-such-driver"}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  sleepSeconds(1.0);
  ASSERT_TRUE(show.running()) << show.stderrText();
  show.signal(SIGTERM);
  EXPECT_EQ(show.wait(10), 0) << show.stderrText();
  const std::string err = show.stderrText();
  const std::string line = "vantobel: no sound device (no audio: ";
  const size_t at = err.find(line);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find("); the show runs silent\n", at), std::string::npos) << err;
  EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
}

TEST(ShowProcess, EndsOnEscape) {
  PrivateXServer x(kShowScreen);
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}));
  std::string window = waitForWindow(x.name(), "Vantobel");
  ASSERT_FALSE(window.empty()) << show.stderrText();
  sleepSeconds(1.0);
  ASSERT_TRUE(pressKey(x.name(), window, "Escape")) << show.stderrText();
  EXPECT_EQ(show.wait(10), 0) << show.stderrText();
}

TEST(ShowProcess, WithoutDisplayReportsMissingGlSupport) {
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"-DISPLAY", "-WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"}));
  EXPECT_EQ(show.wait(20), 1) << show.stderrText();
  EXPECT_NE(show.stderrText().find(kNoWindow), std::string::npos) << show.stderrText();
  EXPECT_NE(show.stderrText().find(kGlSupport), std::string::npos) << show.stderrText();
}

TEST(ShowProcess, HiddenExtensionShowsGlSupportBoxAndExitsOneWhenClosed) {
  PrivateXServer x(kShowScreen);
  ChildProcess show;
  ASSERT_TRUE(show.start(
      kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy",
              "MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_blit", "-VANTOBEL_NO_MESSAGE_BOXES"}));
  std::string box = waitForWindow(x.name(), "ERROR");
  ASSERT_FALSE(box.empty()) << show.stderrText();
  sleepSeconds(0.3);
  EXPECT_TRUE(show.running()) << "the box must wait for the user\n" << show.stderrText();
  ASSERT_TRUE(pressKey(x.name(), box, "Return")) << show.stderrText();
  EXPECT_EQ(show.wait(10), 1) << show.stderrText();
  EXPECT_NE(show.stderrText().find(kGlSupport), std::string::npos) << show.stderrText();
}

// On a 1024x768 screen the 800x600 mode cannot be had, so the user is asked.
// The GL-support box that follows is skipped under the tests (the box itself
// is the test above); its text still ends the output.
TEST(ShowProcess, RefusedModeAnsweredNoEndsWithGlSupportMessage) {
  PrivateXServer x("1024x768x24");
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy",
                                 "VANTOBEL_ASSUME_ANSWER=no", "VANTOBEL_NO_MESSAGE_BOXES=1"}));
  EXPECT_EQ(show.wait(20), 1) << show.stderrText();
  std::string err = show.stderrText();
  EXPECT_NE(err.find(kRefusedMode), std::string::npos) << err;
  const size_t noWindow = err.find(std::string(kNoWindow) + "the full-screen mode was refused");
  EXPECT_NE(noWindow, std::string::npos) << err;
  EXPECT_GT(err.find(kGlSupport), noWindow) << err;
}

TEST(ShowProcess, RefusedModeAnsweredYesRunsInAnOrdinaryWindow) {
  PrivateXServer x("1024x768x24");
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  ASSERT_TRUE(show.start(
      kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "VANTOBEL_ASSUME_ANSWER=yes"}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  sleepSeconds(1.0);
  ASSERT_TRUE(show.running()) << show.stderrText();
  std::string geometry = "DISPLAY=" + x.name() +
                         " xwininfo -name Vantobel | grep -q 'Width: 800' && DISPLAY=" + x.name() +
                         " xwininfo -name Vantobel | grep -q 'Height: 600'";
  EXPECT_TRUE(runXCommand(geometry)) << "client area must be 800x600\n" << show.stderrText();
  EXPECT_NE(show.stderrText().find(kRefusedMode), std::string::npos) << show.stderrText();
  show.signal(SIGTERM);
  EXPECT_EQ(show.wait(10), 0) << show.stderrText();
}

// --window never tries full screen, so a screen that would refuse the mode
// asks nothing.
TEST(ShowProcess, WindowOptionOpensTheOrdinaryWindowWithoutAsking) {
  PrivateXServer x("1024x768x24");
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  ASSERT_TRUE(show.start(
      kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "VANTOBEL_ASSUME_ANSWER=no"},
      {"--window"}));
  ASSERT_FALSE(waitForWindow(x.name(), "Vantobel").empty()) << show.stderrText();
  sleepSeconds(1.0);
  ASSERT_TRUE(show.running()) << show.stderrText();
  EXPECT_TRUE(
      runCommand("DISPLAY=" + x.name() + " xwininfo -name Vantobel | grep -q 'Width: 800'"));
  EXPECT_EQ(show.stderrText().find(kRefusedMode), std::string::npos) << show.stderrText();
  show.signal(SIGTERM);
  EXPECT_EQ(show.wait(10), 0) << show.stderrText();
}

// Begun 5 s before its end, the show runs through what came before without
// drawing and then ends by itself on time. The upper bound tells a
// run-through from the 156 s show played in real time, with room for a
// machine busy with other tests (about 35 s when it runs alone).
TEST(ShowProcess, StartOptionBeginsLateAndEndsOnTime) {
  PrivateXServer x(kShowScreen);
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"},
                         {"--start", "151", "--window"}));
  const int code = show.wait(130);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(code, 0) << show.stderrText();
  EXPECT_GT(seconds, 5.0) << "the last 5 s are shown in real time";
  EXPECT_LT(seconds, 120.0);
}

// Seconds from `request` (a signal or a key) to the show's end, read every
// 2 ms; negative when it had not ended after 10 s.
template <typename Request>
double secondsToEnd(ChildProcess& show, Request request) {
  const auto begin = std::chrono::steady_clock::now();
  request();
  while (show.running()) {
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (s > 10.0) return -1.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Starts `--start 150 --window` and waits until it has run through a second
// of the show before 150 s, its window showing the progress.
bool startLongRunThrough(const PrivateXServer& x, ChildProcess& show, std::string* window) {
  if (!show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"},
                  {"--start", "150", "--window"}))
    return false;
  *window = waitForWindow(x.name(), "Vantobel");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (show.stderrText().find("running the show to 150.0 s") == std::string::npos) {
    if (!show.running() || std::chrono::steady_clock::now() > end) return false;
    sleepSeconds(0.05);
  }
  sleepSeconds(1.0);
  return !window->empty() && show.running();
}

// The run-through to 150 s takes many seconds; SIGTERM ends it within 0.2 s.
// The bound holds with time to spare on an idle machine; a busy one can
// stall any process for a moment, so one of three tries must meet it, and
// every try must end within a second (one that waited for the run-through
// would take many).
TEST(ShowProcess, SigtermDuringALongRunThroughEndsTheShowAtOnce) {
  PrivateXServer x(kShowScreen);
  ASSERT_FALSE(x.name().empty());
  double best = 1e9;
  for (int attempt = 0; attempt < 3 && best > 0.2; ++attempt) {
    ChildProcess show;
    std::string window;
    ASSERT_TRUE(startLongRunThrough(x, show, &window)) << show.stderrText();
    const double s = secondsToEnd(show, [&] { show.signal(SIGTERM); });
    EXPECT_EQ(show.exitCode, 0) << show.stderrText();
    ASSERT_GE(s, 0.0) << "still running 10 s after SIGTERM\n" << show.stderrText();
    EXPECT_LT(s, 1.0) << show.stderrText();
    std::printf("SIGTERM to the end of the show: %.3f s\n", s);
    best = std::min(best, s);
  }
  EXPECT_LE(best, 0.2);
}

// Waits up to 60 s for a line on the show's standard error.
bool waitForStderr(ChildProcess& show, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (show.stderrText().find(text) == std::string::npos) {
    if (!show.running() || std::chrono::steady_clock::now() > end) return false;
    sleepSeconds(0.05);
  }
  return true;
}

// Page Down from the show played in real time seeks to the script's next
// event (24.5 s): the show runs from the start again without drawing, and
// SIGTERM during that run ends it within 0.2 s (one of three tries, as above).
TEST(ShowProcess, SigtermDuringAKeySeekEndsTheShowAtOnce) {
  PrivateXServer x(kShowScreen);
  ASSERT_FALSE(x.name().empty());
  double best = 1e9;
  for (int attempt = 0; attempt < 3 && best > 0.2; ++attempt) {
    ChildProcess show;
    ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"},
                           {"--start", "1", "--window"}));
    const std::string window = waitForWindow(x.name(), "Vantobel");
    ASSERT_FALSE(window.empty()) << show.stderrText();
    ASSERT_TRUE(waitForStderr(show, "running the show to 1.0 s")) << show.stderrText();
    sleepSeconds(1.0);
    ASSERT_TRUE(pressKey(x.name(), window, "Next")) << show.stderrText();
    ASSERT_TRUE(waitForStderr(show, "running the show to 24.5 s")) << show.stderrText();
    sleepSeconds(0.3);
    const double s = secondsToEnd(show, [&] { show.signal(SIGTERM); });
    EXPECT_EQ(show.exitCode, 0) << show.stderrText();
    ASSERT_GE(s, 0.0) << "still running 10 s after SIGTERM\n" << show.stderrText();
    EXPECT_LT(s, 1.0) << show.stderrText();
    std::printf("SIGTERM during a key's seek to the end of the show: %.3f s\n", s);
    best = std::min(best, s);
  }
  EXPECT_LE(best, 0.2);
}

TEST(ShowProcess, EscapeDuringALongRunThroughEndsTheShow) {
  PrivateXServer x(kShowScreen);
  ASSERT_FALSE(x.name().empty());
  ChildProcess show;
  std::string window;
  ASSERT_TRUE(startLongRunThrough(x, show, &window)) << show.stderrText();
  const double s = secondsToEnd(show, [&] { pressKey(x.name(), window, "Escape"); });
  EXPECT_EQ(show.exitCode, 0) << show.stderrText();
  ASSERT_GE(s, 0.0) << "still running 10 s after Escape\n" << show.stderrText();
  EXPECT_LT(s, 1.0) << "the key goes through xdotool; the show itself answers in 0.2 s";
}

TEST(ShowProcess, BadOptionsAreRefusedWithTheUsage) {
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"-DISPLAY"}, {"--start", "-3"}));
  EXPECT_EQ(show.wait(10), 2);
  EXPECT_NE(show.stderrText().find("usage: vantobel"), std::string::npos) << show.stderrText();
}

TEST(ShowProcessLong, EndsByItselfAfterTheShow) {
  PrivateXServer x(kShowScreen);
  auto begin = std::chrono::steady_clock::now();
  ChildProcess show;
  ASSERT_TRUE(show.start(kShow, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}));
  int code = show.wait(240);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(code, 0) << show.stderrText();
  EXPECT_GT(seconds, 156.0);
}

}  // namespace
