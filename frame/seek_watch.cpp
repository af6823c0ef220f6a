// What the window shows and hears while the live show runs through.
#include "content/frame_state.h"
#include "frame/show_seek.h"
#include "render/progress_bar.h"

namespace {

struct LiveWatch {
  FrameHost* host = nullptr;
  HeldKeys* held = nullptr;
  const DisplayConfig* config = nullptr;
  bool drawn = false;
  double lastDrawn = 0;  // host timer seconds
};

bool watchLiveSeek(void* context, double done) {
  LiveWatch& w = *static_cast<LiveWatch*>(context);
  FrameHost& host = *w.host;
  KeyPress key;
  for (PumpResult e = host.pumpInput(&key); e != PumpResult::None; e = host.pumpInput(&key)) {
    if (e == PumpResult::Quit) return false;
    if (e == PumpResult::Key && w.held && w.held->count < HeldKeys::kCapacity)
      w.held->keys[w.held->count++] = key;
  }
  const double now = host.timerSeconds();
  if (w.drawn && now - w.lastDrawn < kSeekBarSeconds) return true;
  w.drawn = true;
  w.lastDrawn = now;
  drawProgressBar(static_cast<float>(done), static_cast<float>(w.config->windowWidth),
                  static_cast<float>(w.config->windowHeight));
  host.swapBuffers();
  return true;
}

}  // namespace

SeekWatch liveSeekWatch(const Show& show, FrameHost& host, HeldKeys* held) {
  // One live show runs at a time; the watch lives as long as the program.
  static LiveWatch live;
  live = LiveWatch();
  live.host = &host;
  live.held = held;
  live.config = &show.stage.frame.config;
  SeekWatch watch;
  watch.poll = watchLiveSeek;
  watch.context = &live;
  return watch;
}
