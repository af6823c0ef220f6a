// The live loop with its transport.
#include "frame/live_show.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "frame/show_restart.h"
#include "frame/show_seek.h"
#include "show/show_script.h"
#include "sound/player/song_layout.h"

namespace {

// The script's event times, the stops of Page Up and Page Down.
std::vector<double> scriptTimes() {
  std::vector<double> times;
  for (size_t i = 0; i < kShowScriptRows; ++i) times.push_back(kShowScript[i].when.start);
  return times;
}

Transport showTransport() {
  const std::vector<double> times = scriptTimes();
  return Transport(times.data(), times.size(), kShowLength, kSeekFps);
}

}  // namespace

SongBeats showSongBeats() {
  const unsigned char* bytes = nullptr;
  uint32_t size = 0;
  showSong(&bytes, &size);
  SongBeats beats;
  SongLayout layout;
  if (parseSong(bytes, size, &layout) == SongError::None) beats.read(layout);
  return beats;
}

namespace {

constexpr double kFpsWindowSeconds = 1.0;
// Between two compositions of a held frame.
constexpr uint32_t kHeldFrameWaitMs = 15;

}  // namespace

LiveShow::LiveShow(Show& show, FrameHost& host)
    : show_(&show), host_(host), transport_(showTransport()) {
  display_.setSong(showSongBeats());
  figures_.glTimerAvailable = gpuTimer_.start();
}

LiveShow::~LiveShow() {
  endShowSoundSeek();
}

bool LiveShow::begin(double start) {
  if (start > 0.0) return seekTo(start);
  beginShow(*show_, clock_, host_.timerSeconds());
  anchorTimer_ = clock_.startSeconds;
  return true;
}

FrameLoopResult LiveShow::run() {
  while (!quit_) {
    if (heldKeys_.count > 0) {  // pressed during the last seek
      const KeyPress key = heldKeys_.keys[0];
      std::copy(heldKeys_.keys + 1, heldKeys_.keys + heldKeys_.count, heldKeys_.keys);
      --heldKeys_.count;
      handleKey(key);
      continue;
    }
    KeyPress key;
    const PumpResult event = host_.pumpInput(&key);
    if (event == PumpResult::Quit) break;
    if (event == PumpResult::Key) handleKey(key);
    if (event != PumpResult::None) continue;  // no frame in an iteration with an event
    if (task_) task_->between(*this);
    if (quit_) break;
    if (transport_.paused())
      holdFrame();
    else
      liveFrame();
  }
  return result_;
}

// --- the clock ---

void LiveShow::rebaseClock() {
  anchorTimer_ = host_.timerSeconds();
  anchorShow_ = clock_.showTime;
  clock_.startSeconds = anchorTimer_ - anchorShow_;
  fpsSince_ = -1;
}

void LiveShow::advanceClock() {
  const double timer = host_.timerSeconds();
  // At 1x the clock reads the timer as the plain frame loop does.
  if (transport_.speed() == 1.0)
    advanceShowClockSeconds(clock_, timer);
  else
    advanceShowClockSeconds(
        clock_, clock_.startSeconds + anchorShow_ + (timer - anchorTimer_) * transport_.speed());
}

void LiveShow::playSongIfInStep() {
  if (!transport_.paused() && transport_.speed() == 1.0) playShowSoundAt(clock_.showTime);
}

// --- keys ---

void LiveShow::handleKey(const KeyPress& key) {
  const TransportCommand c = transport_.press(key, clock_.showTime);
  switch (c.action) {
    case TransportAction::Pause:
      holdShowSound();
      break;
    case TransportAction::Resume:
      rebaseClock();
      playSongIfInStep();
      break;
    case TransportAction::Seek:
      seekTo(c.target);
      break;
    case TransportAction::Step:
      stepFrame();
      break;
    case TransportAction::Speed:
      rebaseClock();
      if (transport_.speed() == 1.0)
        playSongIfInStep();
      else
        holdShowSound();
      break;
    case TransportAction::ToggleDisplay:
      display_.toggle();
      fpsSince_ = -1;
      break;
    case TransportAction::None:
      break;
  }
}

// --- frames ---

void LiveShow::leaveLockstep() {
  if (!inLockstep_) return;
  inLockstep_ = false;
  endShowSoundSeek();  // the levels come from the playing song again
}

void LiveShow::measureFrame(double cpuStart) {
  const double now = host_.timerSeconds();
  figures_.cpuMilliseconds = (now - cpuStart) * 1e3;
  figures_.glMilliseconds = gpuTimer_.lastMilliseconds();
  // The count starts at a frame's end; a pause or a seek starts it anew.
  if (fpsSince_ < 0) {
    fpsSince_ = now;
    fpsFrames_ = 0;
    return;
  }
  ++fpsFrames_;
  if (now - fpsSince_ >= kFpsWindowSeconds) {
    figures_.framesPerSecond = fpsFrames_ / (now - fpsSince_);
    fpsSince_ = now;
    fpsFrames_ = 0;
  }
}

void LiveShow::present() {
  if (display_.visible()) {
    figures_.showTime = clock_.showTime;
    figures_.paused = transport_.paused();
    figures_.speed = transport_.speed();
    display_.draw(*show_, figures_);
  }
  host_.swapBuffers();
}

void LiveShow::liveFrame() {
  // The timer is read for the display only while it is shown, so the plain
  // show reads it exactly as the frame loop does.
  const bool measured = display_.shown();
  const double cpuStart = measured ? host_.timerSeconds() : 0.0;
  if (measured) gpuTimer_.begin();
  ShowRenderer renderer(*show_);
  renderer.beginFrame();
  advanceClock();
  const double t = clock_.showTime;
  const double dt = clock_.frameDelta;
  if (t > kShowLength) {
    quit_ = true;
    result_.showEnded = true;
  }
  leaveLockstep();
  runShowFrameEvents(*show_, t, dt);
  renderer.drawFrame(t, dt);
  renderer.endFrame();
  if (measured) {
    gpuTimer_.end();
    measureFrame(cpuStart);
  }
  present();
  ++result_.framesDrawn;
}

void LiveShow::holdFrame() {
  recomposeShowFrame(show_->stage);
  present();
  // Nothing moves: no need to compose the same picture as fast as possible.
  host_.idle(kHeldFrameWaitMs);
}

void LiveShow::stepFrame() {
  if (inLockstep_) {
    const uint32_t next = lockFrame_ + 1;
    extendShowSoundSeek(next + 1);
    runShowFrames(*show_, host_, lockClock_, next, next + 1, 1, SeekWatch{});
    lockFrame_ = next;
    clock_.showTime = clock_.previousTime = lockClock_.showTime;
    clock_.frameDelta = lockClock_.frameDelta;
  } else {
    ShowRenderer renderer(*show_);
    renderer.beginFrame();
    advanceShowClockSeconds(clock_, clock_.startSeconds + clock_.showTime + 1.0 / kSeekFps);
    runShowFrameEvents(*show_, clock_.showTime, clock_.frameDelta);
    renderer.drawFrame(clock_.showTime, clock_.frameDelta);
    renderer.endFrame();
  }
  present();
  ++result_.framesDrawn;
}

// --- seeks ---

bool LiveShow::rewind() {
  endShowSoundSeek();
  // The old record goes first: the new one lays the invitation's text paths
  // anew, which the old one's lines point into.
  owned_.reset();
  owned_ = restartShow();
  if (!owned_) return false;
  show_ = owned_.get();
  return true;
}

bool LiveShow::seekTo(double seconds, bool fromStart) {
  if (quit_) return false;
  const uint32_t target = transport_.frameOf(seconds);
  holdShowSound();
  const SeekWatch watch = liveSeekWatch(*show_, host_, &heldKeys_);
  uint32_t first = 0;
  if (!fromStart && inLockstep_ && target > lockFrame_) {
    first = lockFrame_ + 1;
    extendShowSoundSeek(target + 1);
  } else {
    // The first seek of the program starts from the record start-up made.
    const bool fresh = !fromStart && result_.framesDrawn == 0 && !inLockstep_ && !owned_;
    // The new record's inits read no events: the bar says the seek has
    // begun, and a quit asked for before it is taken first.
    seeking_ = true;
    const bool goOn = fresh || watch.poll(watch.context, 0.0);
    seeking_ = false;
    if (!goOn) {
      quit_ = true;
      return false;
    }
    if (!fresh && !rewind()) {
      quit_ = true;
      return false;
    }
    endShowSoundSeek();
    beginShowSoundSeek(target + 1, kSeekFps);
    startShowClockSeconds(lockClock_, 0.0);
    show_->stage.frame.fadeLevel = 1.0f;
  }
  inLockstep_ = true;
  std::fprintf(stderr, "vantobel: running the show to %.1f s without drawing\n",
               transport_.timeOf(target));
  // The frame before the target is drawn too: the values the passes keep
  // from the previous frame are then those of an unbroken run.
  seeking_ = true;
  const bool ran = runShowFrames(*show_, host_, lockClock_, first, target + 1, 2,
                                 liveSeekWatch(*show_, host_, &heldKeys_));
  seeking_ = false;
  if (!ran) {
    endShowSoundSeek();
    quit_ = true;
    return false;
  }
  lockFrame_ = target;
  clock_.showTime = clock_.previousTime = lockClock_.showTime;
  clock_.frameDelta = lockClock_.frameDelta;
  rebaseClock();
  present();
  ++result_.framesDrawn;
  playSongIfInStep();
  return true;
}
