// File stamps through GetFileAttributesExW: last-write times in 100 ns steps.
#include <windows.h>

#include "platform/file_watch.h"

// Holds a file name converted once from UTF-8 to UTF-16, so that repeated stamp queries can pass
// it straight to the system.
class SystemPath {
 public:
  std::wstring path;
};

SystemPathPtr makeSystemPath(const std::string& utf8) {
  SystemPathPtr p(new SystemPath);
  // The length -1 makes the count include the terminating null: "ab" gives 3, and the last resize
  // trims the string back to 2.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n > 0) {
    p->path.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &p->path[0], n);
    p->path.resize(static_cast<size_t>(n - 1));
  }
  return p;
}

void SystemPathDeleter::operator()(SystemPath* p) const {
  delete p;
}

// A missing file or a directory yields the default stamp.
FileStamp fileStampOf(const SystemPath& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return stamp;
  stamp.modified = static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                   data.ftLastWriteTime.dwLowDateTime;
  stamp.size = static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return stamp;
}
