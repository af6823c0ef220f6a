// File stamps through stat(2): nanosecond modification times.
#include <sys/stat.h>

#include "platform/file_watch.h"

class SystemPath {
 public:
  explicit SystemPath(const std::string& p) : path(p) {}
  std::string path;
};

SystemPathPtr makeSystemPath(const std::string& utf8) {
  return SystemPathPtr(new SystemPath(utf8));
}

void SystemPathDeleter::operator()(SystemPath* p) const {
  delete p;
}

// Anything but a regular file, a directory for example, keeps the default size of -1 and so counts
// as missing.
FileStamp fileStampOf(const SystemPath& path) {
  FileStamp stamp;
  struct stat st;
  if (stat(path.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.size = static_cast<int64_t>(st.st_size);
  return stamp;
}
