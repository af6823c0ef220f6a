// The archive mounter on arbitrary bytes: whatever it mounts, every lookup
// returns data inside the mounted copies with the promised zero after it.
#include <cstdint>
#include <initializer_list>
#include <cstring>

#include "base/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t n = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
  mountTextArchive(data, n);
  mountSizedArchive(data, n);
  // The names the show looks up, and the empty name.
  for (const char* name : {"Common.vsf", "Floor.fsf", "Dropcam.anm", "treecam2Aim.anm", "", "a"}) {
    if (const char* text = findText(name)) (void)std::strlen(text);
    uint32_t bytes = 0;
    if (const unsigned char* file = findFile(name, &bytes)) {
      if (file[bytes] != 0) __builtin_trap();
    }
  }
  clearArchiveTables();
  return 0;
}
