// The embedded archives, mounted once at start-up and searched by name.
//
// Archive layout (little-endian u32, no padding): count; count entries of
// offset, size and a zero-terminated name; then the data block, each file at
// its offset from the end of the table. Mounting copies every entry into one
// of two tables: text (zero-terminated, for shader sources) or sized (bytes
// plus size, for camera paths). Nothing is released while the show runs.
//
// Mounting only ever reads inside the bytes it is given. An entry whose data
// would lie outside the archive is skipped, a table that runs past the end of
// the archive mounts nothing (its data block would start past the end), and
// each table keeps at most kArchiveTableCapacity entries; later ones are
// ignored.
#pragma once

#include <cstdint>

constexpr uint32_t kArchiveTableCapacity = 256;

void mountTextArchive(const unsigned char* archive, uint32_t size);
void mountSizedArchive(const unsigned char* archive, uint32_t size);

// The zero-terminated text stored under `name` (case-sensitive), or null.
const char* findText(const char* name);
// The bytes stored under `name`, or null; `size` is written only on success.
// The buffer holds one zero byte past the data.
const unsigned char* findFile(const char* name, uint32_t* size);

// Number of entries in each table, so that callers can check a mount took.
uint32_t mountedTextCount();
uint32_t mountedFileCount();
// The name of entry i (below the count), or null.
const char* mountedTextName(uint32_t i);
const char* mountedFileName(uint32_t i);

// Puts `size` bytes under `name`, in place of the entry of that name or as a
// new one: the live show's sources read from files replace the embedded
// ones. False when the table is full. Pointers handed out for the old entry
// are no longer valid afterwards.
bool storeText(const char* name, const unsigned char* bytes, uint32_t size);
bool storeFile(const char* name, const unsigned char* bytes, uint32_t size);

// Forgets and frees every mounted entry of both tables. The show never calls
// it; tests and tools that mount several archives in one process do.
void clearArchiveTables();
