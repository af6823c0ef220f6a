// `vantobel --data DIR`: the live show reads its camera paths, shaders and
// score from a source tree and, when one of the files changes, loads it
// again and returns to the show time it was at.
//
// The reload sits between the frame loop and its host: every kPollSeconds
// of the host's timer it looks at the files, and when one has changed and
// loads, it builds the show again (frame/show_rebuild.h) and runs it from 0
// to the moment it was at without drawing, as a late start does (with the
// progress bar; Escape, a close or SIGTERM end the show meanwhile), the song
// started again at the same position. A file that does not load keeps its
// last good version; its errors, one "file:line: message" each, go to
// standard error and stay in messages() until the file loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/frame_loop.h"
#include "frame/show_sources.h"
#include "platform/file_watch.h"
#include "show/show.h"

class LiveReload : public FrameHost {
 public:
  static constexpr double kPollSeconds = 0.25;

  explicit LiveReload(FrameHost& host) : host_(host) {}

  // Checks the tree; false with the reason (the show does not start).
  bool open(const std::string& root, std::string* error);
  // Before the start-up: the embedded archives mounted, then the tree's
  // camera paths and score loaded over them.
  void loadBeforeStart();
  // After the start-up: the tree's shaders tried and taken, the show built
  // again if one of them differs from the built-in; then the files are
  // watched. Non-zero when the rebuilt show cannot run.
  int loadAfterStart(Show& show);
  // The show and clock the frame loop runs.
  void attach(Show& show, ShowClock& clock) {
    show_ = &show;
    clock_ = &clock;
  }

  // The errors of the files that do not load now, oldest file first.
  const std::vector<std::string>& messages() const { return messages_; }

  // --- FrameHost: the loop's host, with the watch in its event pump ---
  PumpResult pumpOneEvent() override;
  uint32_t milliseconds() override { return host_.milliseconds(); }
  double timerSeconds() override { return host_.timerSeconds(); }
  void swapBuffers() override { host_.swapBuffers(); }

 private:
  // Loads file `index`; true when it was taken.
  bool load(int index);
  void collectMessages();
  // Rebuilds the show and runs it to where it was; false when it is to end.
  bool returnToShowTime();

  FrameHost& host_;
  ShowSources sources_;
  FileWatch watch_;
  std::vector<std::vector<std::string>> errors_;  // per file, empty when it loads
  std::vector<std::string> messages_;
  Show* show_ = nullptr;
  ShowClock* clock_ = nullptr;
  double lastPoll_ = 0;
};

// For the show's entry: the reload asked for by `--data DIR`, or null
// without it; false (with the reason on standard error) when DIR is no
// source tree.
bool openLiveReload(const std::string& root, FrameHost& host, std::unique_ptr<LiveReload>* out);
