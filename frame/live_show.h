// The live show as a player: the frame loop of the shipped program with the
// transport keys (transport.h) and the time display (time_display.h).
//
// Without a key pressed it runs exactly the frames the plain frame loop
// runs. A seek lands on frame n = round(t * 60) drawn exactly as
// vantobel-capture draws frame n: the frames before it run at 60 fps
// without drawing, from 0 on a fresh show record (show_restart.h), or on
// from the frame the show stands at when that one was itself reached that
// way (after a seek or frame steps); anything else played in real time has
// a history of its own. While paused the frame is held: the last picture
// is composed again, nothing advances and the song is silent.
//
// Two entry points serve helpers that change the show while it runs (the
// data reloader): seekTo, to return to the same moment after a change, and
// the display's message lines, for what went wrong. A LiveShowTask is asked
// once per loop turn, between frames, to do such work.
#pragma once

#include <memory>

#include "frame/frame_loop.h"
#include "frame/show_clock.h"
#include "frame/show_seek.h"
#include "frame/time_display.h"
#include "frame/transport.h"
#include "render/gpu_timer.h"
#include "show/show.h"

class LiveShow;

// The bars and beats of the song the show plays now.
SongBeats showSongBeats();

class LiveShowTask {
 public:
  virtual ~LiveShowTask() = default;
  // Between two frames (also while paused); may call seekTo and set the
  // display's messages.
  virtual void between(LiveShow& live) = 0;
};

class LiveShow {
 public:
  // After startShow (the song not yet started).
  LiveShow(Show& show, FrameHost& host);
  ~LiveShow();
  LiveShow(const LiveShow&) = delete;
  LiveShow& operator=(const LiveShow&) = delete;

  // Starts the song and the clock at 0, or (start > 0) lands on the frame at
  // `start` and plays on from it. False when the user ended the program
  // during the run to it.
  bool begin(double start);
  // Until the show's end, Escape, a close request or SIGTERM.
  FrameLoopResult run();

  // Lands on the frame nearest `seconds` (clamped to the show), shows it and
  // goes on from there, paused or playing as before; the run to it shows a
  // progress bar and is ended by Escape, a close request or SIGTERM within
  // 0.2 s. False when it was ended that way (run() then returns). With
  // fromStart the run always begins on a record made anew (the content it
  // is made from has changed).
  bool seekTo(double seconds, bool fromStart = false);
  // True while a seek runs frames (its watch reads the events meanwhile;
  // keys pressed then are taken after it).
  bool seeking() const { return seeking_; }
  double showTime() const { return clock_.showTime; }
  bool paused() const { return transport_.paused(); }
  double speed() const { return transport_.speed(); }
  TimeDisplay& timeDisplay() { return display_; }
  // The record in use: a seek back replaces it.
  Show& show() { return *show_; }
  void setTask(LiveShowTask* task) { task_ = task; }

 private:
  void handleKey(const KeyPress& key);
  void liveFrame();
  void holdFrame();
  void stepFrame();
  void present();
  void rebaseClock();
  void advanceClock();
  void leaveLockstep();
  void playSongIfInStep();
  bool rewind();
  void measureFrame(double cpuStart);

  Show* show_;
  std::unique_ptr<Show> owned_;  // the record made by the last seek back
  FrameHost& host_;
  Transport transport_;
  TimeDisplay display_;
  GpuTimer gpuTimer_;
  LiveShowTask* task_ = nullptr;
  ShowClock clock_;
  // The real-time clock at the last change of speed or pause: show time
  // runs from anchorShow_ at speed() times the timer.
  double anchorTimer_ = 0;
  double anchorShow_ = 0;
  // The show stands at lockFrame_ of an unbroken 60 fps run (as a capture
  // has it) while inLockstep_; lockClock_ is that run's clock.
  bool inLockstep_ = false;
  uint32_t lockFrame_ = 0;
  ShowClock lockClock_;
  bool quit_ = false;
  bool seeking_ = false;
  HeldKeys heldKeys_;
  FrameLoopResult result_;
  TimeDisplayFigures figures_;
  double fpsSince_ = -1;  // timer seconds at the start of the frame count
  uint32_t fpsFrames_ = 0;
};
