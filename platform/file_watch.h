// Noticing that files changed on disk, by polling their modification time
// and size: the same on every system, and cheap for the few dozen files the
// live show's sources make up.
//
// A change is reported once the file has stayed the same for one poll after
// it changed, so that a file an editor is still writing is read only when it
// is complete. A file that is missing is not reported (an editor that saves
// by renaming removes it for a moment); its return is. Polling allocates
// nothing: every path is kept in the form the system wants when it is added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the system says about a file now.
struct FileStamp {
  int64_t modified = 0;  // the system's own units (ns on Linux, 100 ns on Windows)
  int64_t size = -1;     // -1: the file is missing
  bool operator==(const FileStamp& o) const { return modified == o.modified && size == o.size; }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// A file's name as the system takes it, made once (UTF-8 in, wide on Windows).
class SystemPath;
struct SystemPathDeleter {
  void operator()(SystemPath* p) const;
};
using SystemPathPtr = std::unique_ptr<SystemPath, SystemPathDeleter>;

class FileWatch {
 public:
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches `path` (UTF-8) from its present state on; returns its index.
  int add(const std::string& path);
  int size() const { return static_cast<int>(files_.size()); }
  const std::string& path(int index) const { return files_[index].name; }

  // Looks at every file once. Writes the indices of the files whose change
  // has settled since the last report (at most `capacity`; the rest follow
  // on later polls) and returns their count.
  int poll(int* changed, int capacity);

 private:
  struct Watched {
    std::string name;
    SystemPathPtr systemPath;
    FileStamp reported;  // the state last taken as read
    FileStamp seen;      // the state at the last poll
  };
  std::vector<Watched> files_;
};

// The state of one file (the per-system part).
FileStamp fileStampOf(const SystemPath& path);
SystemPathPtr makeSystemPath(const std::string& utf8);
