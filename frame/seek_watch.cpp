// What the window shows and hears while the live show runs through.
#include "content/frame_state.h"
#include "frame/show_seek.h"
#include "render/progress_bar.h"

namespace {

struct LiveWatch {
  FrameHost* host = nullptr;
  bool drawn = false;
  double lastDrawn = 0;  // host timer seconds
};

bool watchLiveSeek(void* context, double done) {
  LiveWatch& w = *static_cast<LiveWatch*>(context);
  FrameHost& host = *w.host;
  for (PumpResult e = host.pumpOneEvent(); e != PumpResult::None; e = host.pumpOneEvent())
    if (e == PumpResult::Quit) return false;
  const double now = host.timerSeconds();
  if (w.drawn && now - w.lastDrawn < kSeekBarSeconds) return true;
  w.drawn = true;
  w.lastDrawn = now;
  drawProgressBar(static_cast<float>(done), static_cast<float>(displayConfig.windowWidth),
                  static_cast<float>(displayConfig.windowHeight));
  host.swapBuffers();
  return true;
}

}  // namespace

SeekWatch liveSeekWatch(FrameHost& host) {
  // One live show runs at a time; the watch lives as long as the program.
  static LiveWatch live;
  live = LiveWatch();
  live.host = &host;
  SeekWatch watch;
  watch.poll = watchLiveSeek;
  watch.context = &live;
  return watch;
}
