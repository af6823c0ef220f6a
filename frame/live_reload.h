// `vantobel --data DIR`: the live show reads its camera paths, shaders and
// score from a source tree and, when one of the files changes, loads it
// again and returns to the show time it was at.
//
// The reload is the live show's task between frames (live_show.h): every
// kPollSeconds of the host's timer it looks at the files, and when one has
// changed and loads, the show's record is made anew from the content now in
// the tables (all its programs built again) and run from 0 to the moment it
// was at without drawing (LiveShow::seekTo: the progress bar; Escape, a
// close or SIGTERM end the show meanwhile), the song started again at the
// same position. A file that does not load keeps its last good version; its
// errors, one "file:line: message" each, go to standard error and to the
// time display's message lines, which keep them until the file loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/frame_loop.h"
#include "frame/live_show.h"
#include "frame/show_sources.h"
#include "platform/file_watch.h"
#include "show/show.h"

class LiveReload : public LiveShowTask {
 public:
  static constexpr double kPollSeconds = 0.25;

  explicit LiveReload(FrameHost& host) : host_(host) {}

  // Checks the tree; false with the reason (the show does not start).
  bool open(const std::string& root, std::string* error);
  // Before the start-up: the embedded archives mounted, then the tree's
  // camera paths and score loaded over them.
  void loadBeforeStart();
  // After the start-up: the tree's shaders tried and taken (the record is
  // made anew on the first turn of the loop if one of them differs from the
  // built-in); from here on the files are watched.
  void loadAfterStart();

  // The errors of the files that do not load now, oldest file first.
  const std::vector<std::string>& messages() const { return messages_; }

  void between(LiveShow& live) override;

 private:
  // Loads file `index`; true when it was taken.
  bool load(int index);
  void collectMessages();
  // Makes the record anew and runs it to where the show was.
  void returnToShowTime(LiveShow& live);

  FrameHost& host_;
  ShowSources sources_;
  FileWatch watch_;
  std::vector<std::vector<std::string>> errors_;  // per file, empty when it loads
  std::vector<std::string> messages_;
  bool messagesChanged_ = false;
  bool restartPending_ = false;
  double lastPoll_ = -1;
};

// For the show's entry: the reload asked for by `--data DIR`, or null
// without it; false (with the reason on standard error) when DIR is no
// source tree.
bool openLiveReload(const std::string& root, FrameHost& host, std::unique_ptr<LiveReload>* out);
