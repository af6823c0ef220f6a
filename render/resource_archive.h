// The embedded archives, mounted once at start-up and searched by name.
//
// Archive layout (little-endian u32, no padding): count; count entries of
// offset, size and a zero-terminated name; then the data block, each file at
// its offset from the end of the table. Mounting copies every entry into one
// of two tables: text (zero-terminated, for shader sources) or sized (bytes
// plus size, for camera paths). Nothing is ever released.
#pragma once

#include <cstdint>

void mountTextArchive(const unsigned char* archive, uint32_t size);
void mountSizedArchive(const unsigned char* archive, uint32_t size);

// The zero-terminated text stored under `name` (case-sensitive), or null.
const char* findText(const char* name);
// The bytes stored under `name`, or null; `size` is written only on success.
const unsigned char* findFile(const char* name, uint32_t* size);
