// Watching the source tree and returning to the show time after a reload.
#include "frame/live_reload.h"

#include <cstdio>

#include "frame/show_hooks.h"
#include "render/shader_reload.h"

namespace {

// Sizes the array that one poll fills with file indices.
constexpr int kChangesPerPoll = 64;

}  // namespace

bool LiveReload::open(const std::string& root, std::string* error) {
  std::string note;
  if (!sources_.open(root, error, &note)) return false;
  if (!note.empty()) std::fprintf(stderr, "vantobel: %s\n", note.c_str());
  return true;
}

void LiveReload::loadBeforeStart() {
  mountShowArchives();
  sources_.listFiles();
  // One slot per listed file has to exist before the first load, which writes to errors_[index].
  errors_.assign(sources_.files().size(), {});
  for (int i = 0; i < static_cast<int>(sources_.files().size()); ++i) {
    if (sources_.files()[i].kind != SourceKind::Shader) load(i);
  }
}

void LiveReload::loadAfterStart() {
  for (int i = 0; i < static_cast<int>(sources_.files().size()); ++i) {
    // Only a shader that is taken asks for a new record; a refused one just leaves its errors.
    if (sources_.files()[i].kind == SourceKind::Shader && load(i)) restartPending_ = true;
  }
  // Watched from what was read on: an edit from here on is a change.
  for (const SourceFile& f : sources_.files()) watch_.add(f.path);
  collectMessages();
  std::fprintf(stderr, "vantobel: reading %d files from the source tree; edits are reloaded\n",
               watch_.size());
}

// Clearing the errors first is what removes a file's old messages once it loads. Outcomes other
// than Taken all return false, but only Refused is reported.
bool LiveReload::load(int index) {
  std::vector<std::string>& errors = errors_[index];
  errors.clear();
  const SourceFile& f = sources_.files()[index];
  const SourceOutcome outcome = sources_.load(index, &errors);
  if (outcome == SourceOutcome::Refused) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "vantobel: %s does not load; the show keeps its last good version\n",
                 f.path.c_str());
  }
  return outcome == SourceOutcome::Taken;
}

void LiveReload::collectMessages() {
  messages_.clear();
  for (const std::vector<std::string>& errors : errors_)
    messages_.insert(messages_.end(), errors.begin(), errors.end());
  messagesChanged_ = true;
}

void LiveReload::returnToShowTime(LiveShow& live) {
  const double t = live.showTime();
  std::fprintf(stderr, "vantobel: running the show again to %.2f s\n", t);
  // The new record builds every program from the shader table as it is now;
  // the old ones go once nothing draws with them.
  const std::vector<BuiltProgram> old = forgetShowPrograms();
  // With fromStart set, a show in lockstep cannot simply run on with the old record and its old
  // programs.
  live.seekTo(t, true);
  deleteShowPrograms(old);
}

// Loads only raise flags, so several files changed in one poll cost a single rerun.
void LiveReload::between(LiveShow& live) {
  const double now = host_.timerSeconds();
  // The negative start value makes the first turn poll at once; after a poll at 10.0 s the next
  // comes at 10.25 s or later.
  if (lastPoll_ < 0 || now - lastPoll_ >= kPollSeconds) {
    lastPoll_ = now;
    int changed[kChangesPerPoll];
    const int n = watch_.poll(changed, kChangesPerPoll);
    for (int i = 0; i < n; ++i) {
      // The poll's numbers index sources_.files() directly, so files must be added to the watch in
      // that order.
      if (!load(changed[i])) continue;
      restartPending_ = true;
      // A seek does not refresh the display's beats, so a new score needs this.
      if (sources_.files()[changed[i]].kind == SourceKind::Score)
        live.timeDisplay().setSong(showSongBeats());
      std::fprintf(stderr, "vantobel: reloaded %s\n", sources_.files()[changed[i]].path.c_str());
    }
    // Refused files count too: their messages must appear even without a restart.
    if (n > 0) collectMessages();
  }
  if (messagesChanged_) {
    live.timeDisplay().setMessages(messages_);
    messagesChanged_ = false;
  }
  if (restartPending_) {
    // Cleared before the run, so a seek that is ended early is not tried again.
    restartPending_ = false;
    returnToShowTime(live);
  }
}

bool openLiveReload(const std::string& root, FrameHost& host, std::unique_ptr<LiveReload>* out) {
  out->reset();
  if (root.empty()) return true;
  auto reload = std::make_unique<LiveReload>(host);
  std::string error;
  if (!reload->open(root, &error)) {
    std::fprintf(stderr, "vantobel: %s\n", error.c_str());
    return false;
  }
  *out = std::move(reload);
  return true;
}
