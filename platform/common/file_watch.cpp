// The polling and settling of the file watch; the stamps come from the system.
#include "platform/file_watch.h"

// Polls file stamps and reports a change only once two successive polls agree, so a file still
// being written is held back until it settles.
FileWatch::FileWatch() = default;
FileWatch::~FileWatch() = default;

int FileWatch::add(const std::string& path) {
  Watched w;
  w.name = path;
  w.systemPath = makeSystemPath(path);
  w.reported = w.seen = fileStampOf(*w.systemPath);
  files_.push_back(std::move(w));
  return static_cast<int>(files_.size()) - 1;
}

int FileWatch::poll(int* changed, int capacity) {
  int count = 0;
  for (size_t i = 0; i < files_.size(); ++i) {
    Watched& w = files_[i];
    const FileStamp now = fileStampOf(*w.systemPath);
    const bool settled = now == w.seen;
    w.seen = now;
    // A change skipped for lack of room keeps its old `reported`, so a later poll can return it.
    if (!settled || now == w.reported || now.size < 0 || count == capacity) continue;
    w.reported = now;
    changed[count++] = static_cast<int>(i);
  }
  return count;
}
