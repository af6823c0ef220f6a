// Placeholder mount: nothing is stored yet.
#include "render/resource_archive.h"

void mountTextArchive(const unsigned char*, uint32_t) {}
void mountSizedArchive(const unsigned char*, uint32_t) {}
const char* findText(const char*) { return nullptr; }
const unsigned char* findFile(const char*, uint32_t*) { return nullptr; }
