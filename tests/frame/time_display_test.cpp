// The time display's lines, from a show record that was never started (no
// GL is touched): the state words, the missing GL timer said as such, the
// scenes switched on and the camera entry in use. No song is given, so bar
// and beat count at the player's default 120 beats per minute in 4/4.
#include "frame/time_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "show/show.h"

namespace {

struct Lines {
  char text[TimeDisplay::kStatusLines][TimeDisplay::kLineBytes];
  std::string operator[](int i) const { return text[i]; }
};

Lines linesOf(const Show& show, const TimeDisplayFigures& f) {
  TimeDisplay display;
  Lines lines;
  display.statusLines(show, f, lines.text);
  return lines;
}

TEST(TimeDisplay, SaysTimeStateFrameTimesScenesAndCamera) {
  auto show = std::make_unique<Show>();
  TimeDisplayFigures f;
  f.showTime = 12.5;
  f.paused = true;
  f.framesPerSecond = 1.5;
  f.cpuMilliseconds = 640;
  Lines lines = linesOf(*show, f);
  EXPECT_EQ(lines[0], "12.500 s   bar 7 beat 2   paused");
  EXPECT_EQ(lines[1], "1.5 fps   CPU 640.0 ms   GL time: no timer queries in this driver");
  EXPECT_EQ(lines[2], "camera: none");
  EXPECT_EQ(lines[3], "scenes on: none");

  f.paused = false;
  f.speed = 0.25;
  f.glTimerAvailable = true;
  f.glMilliseconds = 812.25;
  show->boxDrop.active = show->boxDrop.visible = 1;
  show->floor.active = 1;
  FixedPoint a(Vec4(0, 0, 0, 0)), b(Vec4(1, 0, 0, 0));
  show->stage.camera.eye.addEntry(&a);
  show->stage.camera.eye.addEntry(&b);
  show->stage.camera.eye.reset();
  lines = linesOf(*show, f);
  EXPECT_EQ(lines[0], "12.500 s   bar 7 beat 2   0.25x, sound off");
  EXPECT_EQ(lines[1], "1.5 fps   CPU 640.0 ms   GL 812.2 ms");
  EXPECT_EQ(lines[2], "camera: treecam2");
  EXPECT_EQ(lines[3], "scenes on: box drop, floor");

  show->stage.camera.eye.switchNext(12.0, 2.0, 0.0);  // blending into the second entry
  EXPECT_EQ(linesOf(*show, f)[2], "camera: treecam2, blending into InvitesYou");
}

TEST(TimeDisplay, MessagesShowWithoutTheToggleAndAreReplaced) {
  TimeDisplay display;
  EXPECT_FALSE(display.visible());
  display.setMessages({"data/paths/Dropcam.txt:3: key times must rise"});
  EXPECT_TRUE(display.visible());
  EXPECT_FALSE(display.shown());
  display.setMessages({});
  EXPECT_FALSE(display.visible());
  display.toggle();
  EXPECT_TRUE(display.visible());
}

}  // namespace
