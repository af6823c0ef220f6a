// The live show's transport driven by synthetic key presses, in this process
// on $DISPLAY: the show started as the capture starts it (hidden window, no
// sound thread, fixed seeds), its window replaced by an off-screen target
// that every swap is read back from. Each seek must land on the picture
// vantobel-capture writes for that time, byte for byte; a held frame must
// stay that picture; the song must be held while paused and start again at
// the show time on resume.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/live_show.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "platform/png_file.h"
#include "render/frame_capture.h"
#include "render/render_target.h"

namespace {

const std::string kCapture = VANTOBEL_CAPTURE_BINARY;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A step of the user's script: a key, a turn without input (a held frame is
// drawn), or a look at the show's state.
struct Step {
  enum Kind { Press, Nothing, Look } kind;
  InputKey key = InputKey::None;
};

// Gives the script's keys one per turn and reads every swapped picture back
// from the stand-in window; the picture left after a step is that step's.
class ScriptedUser : public FrameHost {
 public:
  ScriptedUser(const RenderTarget& window, std::deque<Step> script)
      : window_(window), script_(std::move(script)) {}

  std::vector<std::string> pictures;  // PNG bytes after each step, as the capture writes them
  std::vector<double> songAtLooks;
  std::vector<double> timeAtLooks;
  LiveShow* live = nullptr;

  PumpResult pumpOneEvent() override { return PumpResult::None; }
  PumpResult pumpInput(KeyPress* key) override {
    if (live->seeking()) return PumpResult::None;  // the seek's watch: nothing happens meanwhile
    if (started_) pictures.push_back(lastPicture_);
    started_ = true;
    if (script_.empty()) return PumpResult::Quit;
    const Step step = script_.front();
    script_.pop_front();
    if (step.kind == Step::Look) {
      songAtLooks.push_back(showSongPosition());
      timeAtLooks.push_back(live->showTime());
      return PumpResult::Handled;
    }
    if (step.kind == Step::Nothing) return PumpResult::None;
    key->key = step.key;
    return PumpResult::Key;
  }
  uint32_t milliseconds() override { return static_cast<uint32_t>(timerSeconds() * 1000); }
  double timerSeconds() override { return now_ += 0.001; }
  void swapBuffers() override {
    const DisplayConfig c;
    captureTargetRegion(window_, 0, (c.windowHeight - c.targetHeight) / 2, c.targetWidth,
                        c.targetHeight, &image_);
    for (size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
    const std::string path = testing::TempDir() + "live-show-picture.png";
    writePngFile(path.c_str(), image_.width, image_.height, image_.rgba.data());
    lastPicture_ = readFile(path);
  }

 private:
  const RenderTarget& window_;
  std::deque<Step> script_;
  bool started_ = false;
  double now_ = 100.0;
  CapturedImage image_;
  std::string lastPicture_;
};

Step press(InputKey k) {
  return Step{Step::Press, k};
}

TEST(LiveShow, SeeksLandOnTheCapturesPicturesAndPauseHoldsFrameAndSong) {
  const std::string dir = testing::TempDir() + "live-show-" + std::to_string(getpid());
  ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
  const std::string command =
      kCapture + " --png " + dir + " --at 15,15.0166667,20 --jobs 1 2>" + dir + ".stderr";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir + ".stderr");

  Show& show = shippedShow();
  ASSERT_EQ(startShow(show, ShowMode::Offline), 0);
  const DisplayConfig& c = show.stage.frame.config;
  RenderTarget* window = createColorTarget(static_cast<uint16_t>(c.windowWidth),
                                           static_cast<uint16_t>(c.windowHeight));
  ASSERT_NE(window, nullptr);
  setWindowFramebuffer(window->drawFramebuffer);
  unbindTarget(window);

  const std::deque<Step> script = {
      press(InputKey::Space),   // 0: paused at the start
      Step{Step::Look},         // 1
      press(InputKey::Right),   // 2: 5 s, from the start-up record
      press(InputKey::Right),   // 3: 10 s, run on
      press(InputKey::Right),   // 4: 15 s, run on
      Step{Step::Nothing},      // 5: held
      press(InputKey::Right),   // 6: 20 s, run on
      press(InputKey::Left),    // 7: 15 s, from the start again
      press(InputKey::Period),  // 8: one frame on
      press(InputKey::Space),   // 9: playing again
      Step{Step::Look},         // 10
  };
  ScriptedUser user(*window, script);
  {
    LiveShow live(show, user);
    user.live = &live;
    ASSERT_TRUE(live.begin(0.0));
    live.run();
    EXPECT_EQ(live.showTime(), 901.0 / 60);
  }
  setWindowFramebuffer(0);
  destroyTarget(window);
  delete window;
  endShow();

  ASSERT_EQ(user.pictures.size(), script.size());
  const std::string at15 = readFile(dir + "/t015.000.png");
  const std::string at15Step = readFile(dir + "/t015.017.png");
  const std::string at20 = readFile(dir + "/t020.000.png");
  ASSERT_FALSE(at15.empty());
  EXPECT_TRUE(user.pictures[4] == at15) << "15 s reached by running on from 10 s";
  EXPECT_TRUE(user.pictures[5] == at15) << "the held frame";
  EXPECT_TRUE(user.pictures[6] == at20) << "20 s reached by running on from 15 s";
  EXPECT_TRUE(user.pictures[7] == at15) << "15 s reached from the start again";
  EXPECT_TRUE(user.pictures[8] == at15Step) << "one frame after 15 s";
  EXPECT_FALSE(at15 == at15Step);

  ASSERT_EQ(user.songAtLooks.size(), 2u);
  EXPECT_EQ(user.songAtLooks[0], -1.0) << "the song is held while paused";
  EXPECT_DOUBLE_EQ(user.songAtLooks[1], user.timeAtLooks[1]) << "the song starts at the show time";
  EXPECT_DOUBLE_EQ(user.timeAtLooks[1], 901.0 / 60);
  std::system(("rm -rf " + dir + " " + dir + ".stderr").c_str());
}

}  // namespace
