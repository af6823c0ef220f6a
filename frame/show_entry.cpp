// Start-up, frame loop and shutdown of the show.
//
// The order of the start-up steps matters: seeds and archives first, then the
// window and GL, the targets, the sound thread, the generated content, the
// scenes and the script, and last the song's start right before the clock.
#include "frame/show_entry.h"

#include <cstdio>
#include <memory>

#include "base/resource_archive.h"
#include "content/frame_state.h"
#include "content/picture_size.h"
#include "data/embedded.h"
#include "frame/live_reload.h"
#include "frame/live_show.h"
#include "frame/show_hooks.h"
#include "frame/show_restart.h"
#include "frame/show_seek.h"
#include "platform/events.h"
#include "platform/gl_window.h"
#include "platform/lifecycle.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "render/gl_entry_points.h"
#include "render/show_textures.h"
#include "show/scene_preparation.h"

namespace {

const char kGlSupportMessage[] =
    "Program requires OpenGL 2.0 support AND Full FBO support (including glBlitFramebufferEXT) "
    "please update your drivers";

class PlatformHost : public FrameHost {
 public:
  PumpResult pumpOneEvent() override { return ::pumpOneEvent(); }
  PumpResult pumpInput(KeyPress* key) override { return ::pumpOneEvent(key); }
  void idle(uint32_t milliseconds) override { platformSleep(milliseconds); }
  uint32_t milliseconds() override { return platformMilliseconds(); }
  void swapBuffers() override { swapGlWindow(); }
};

// Releases the window, the context and SDL: on Linux the desktop's display
// mode comes back only through this, not through the process end.
void releasePlatform() {
  forgetGlEntryPoints();
  killGlWindow();
  shutdownPlatform();
}

// Start-up up to the running sound thread; non-zero = the show cannot run.
int startGraphics(ShowMode mode, FrameState& frame) {
  const DisplayConfig& config = frame.config;
  mountShowArchives();
  // Without a context the entry-point check below fails and says what the
  // show needs; the line before it says why there is none.
  const bool live = mode == ShowMode::Live;
  if (!createGlWindow("Vantobel", config.windowWidth, config.windowHeight,
                      live && config.fullscreen != 0, live)) {
    std::fprintf(stderr, "vantobel: cannot open the window: %s\n", glWindowError());
  }
  if (!loadGlEntryPoints()) {
    showErrorBox("ERROR", kGlSupportMessage);
    return 1;
  }
  if (createShowTargets(config) != 0) return 1;
  computeLight(frame);
  return 0;
}

// The window and picture the options ask for; false (said why) when the
// desktop's size cannot be had.
bool layOutShow(const ShowOptions& o, DisplayConfig* config) {
  if (o.window) config->fullscreen = 0;
  if (!o.sizeGiven) return true;
  if (!o.desktop) {
    layOutWindowed(o.size, config);
    return true;
  }
  int width = 0, height = 0;
  if (!desktopSize(&width, &height)) {
    std::fprintf(stderr, "vantobel: cannot tell the desktop's size: %s\n", glWindowError());
    return false;
  }
  layOutDesktop(width, height, config);
  return true;
}

void printFrameRate(uint32_t frames, double seconds) {
  const double fps = seconds > 0 ? frames / seconds : 0.0;
  std::printf("vantobel: %u frames in %.2f s: %.2f fps\n", frames, seconds, fps);
}

}  // namespace

void mountShowArchives() {
  if (mountedFileCount() == 0) mountSizedArchive(pathArchive.bytes, pathArchive.size);
  if (mountedTextCount() == 0) mountTextArchive(shaderArchive.bytes, shaderArchive.size);
}

int startShow(Show& show, ShowMode mode) {
  // The textures need nothing but the palette, and the tori's blocks and the
  // boxes' settling nothing but the seeded generators: they are made while
  // the window, the sound and the fonts come up.
  startTextureGeneration();
  seedShowRandom();
  keepShowRandom();
  ScenePreparation preparation(show);
  setMessageBoxesShown(mode == ShowMode::Live);
  if (startGraphics(mode, show.stage.frame) != 0) return 1;
  startShowSound(mode == ShowMode::Offline);
  if (setupShowContent(show.stage.camera) != 0) return 1;
  setupShowShading(show.stage.frame.config);
  keepShowStart(show);
  preparation.finish();
  if (initShowScenes(show) != 0) return 1;
  runShowScripts(show);
  return 0;
}

void beginShow(Show& show, ShowClock& clock, double timerSeconds) {
  playShowSound();
  startShowClockSeconds(clock, timerSeconds);
  show.stage.frame.fadeLevel = 1.0f;
}

void endShow() {
  destroyShowTargets();
  stopShowSound();
  releasePlatform();
}

FrameHost& platformFrameHost() {
  static PlatformHost host;
  return host;
}

int runShow(FrameHost& host, const ShowOptions& options) {
  Show* show = &shippedShow();
  if (!layOutShow(options, &show->stage.frame.config)) {
    releasePlatform();
    return 1;
  }
  std::unique_ptr<LiveReload> reload;
  if (!openLiveReload(options.dataDir, host, &reload)) return 2;
  if (reload) reload->loadBeforeStart();
  if (startShow(*show, ShowMode::Live) != 0) {
    endShow();
    return 1;
  }
  if (reload) reload->loadAfterStart();
  LiveShow live(*show, host);
  if (reload) live.setTask(reload.get());
  if (!live.begin(options.start)) {
    endShow();  // the user ended it during the run-through
    return 0;
  }
  const double loopStart = host.timerSeconds();
  if (options.frameRate) {
    std::printf("vantobel: counting frames from show time %.2f s\n", options.start);
    std::fflush(stdout);
  }
  const FrameLoopResult result = live.run();
  if (options.frameRate) printFrameRate(result.framesDrawn, host.timerSeconds() - loopStart);
  endShow();
  return 0;
}
