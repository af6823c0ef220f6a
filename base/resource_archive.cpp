// Mounting and lookup of the embedded archives.
//
// Every read of the archive goes through ArchiveReader, which refuses any read
// that would end past the given size; lengths are compared in 64 bits so that
// hostile offsets and sizes cannot wrap around.
#include "base/resource_archive.h"

#include <cstring>
#include <memory>

namespace {

struct ArchiveEntry {
  std::unique_ptr<char[]> name;
  // The file's bytes plus one zero byte, so text entries are C strings.
  std::unique_ptr<unsigned char[]> data;
  uint32_t size = 0;
};

struct ArchiveTable {
  ArchiveEntry entries[kArchiveTableCapacity];
  uint32_t count = 0;
};

ArchiveTable textTable;
ArchiveTable sizedTable;

struct ArchiveReader {
  const unsigned char* bytes;
  uint64_t size;
  uint64_t pos = 0;

  // Little-endian u32; false (and no movement) when it would end past the end.
  bool readU32(uint32_t& out) {
    if (pos + 4 > size) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    pos += 4;
    return true;
  }

  // A zero-terminated name; false when the archive ends before the terminator.
  bool readName(uint64_t& start, uint64_t& length) {
    start = pos;
    while (pos < size && bytes[pos] != 0) ++pos;
    if (pos >= size) return false;
    length = pos - start;
    ++pos;
    return true;
  }
};

struct TableRecord {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint64_t nameStart = 0;
  uint64_t nameLength = 0;
};

bool readRecord(ArchiveReader& reader, TableRecord& record) {
  return reader.readU32(record.offset) && reader.readU32(record.size) &&
         reader.readName(record.nameStart, record.nameLength);
}

void storeEntry(ArchiveTable& table, const unsigned char* archive, uint64_t dataStart,
                const TableRecord& record) {
  ArchiveEntry& entry = table.entries[table.count++];
  entry.name = std::make_unique<char[]>(record.nameLength + 1);
  std::memcpy(entry.name.get(), archive + record.nameStart, record.nameLength);
  entry.data = std::make_unique<unsigned char[]>(uint64_t{record.size} + 1);
  std::memcpy(entry.data.get(), archive + dataStart + record.offset, record.size);
  entry.size = record.size;
}

// The table is read in full before any data is copied: the data block starts
// only after the last record, so a table cut short has nowhere to take data
// from and nothing of it is mounted.
void mountArchive(ArchiveTable& table, const unsigned char* archive, uint32_t size) {
  if (!archive) return;
  ArchiveReader reader{archive, size};
  uint32_t count = 0;
  if (!reader.readU32(count)) return;

  // Every record needs at least nine bytes, so a count that cannot fit is cut
  // short here instead of allocating for a hostile header.
  const uint64_t fitting = (size - reader.pos) / 9;
  if (count > fitting) return;
  auto records = std::make_unique<TableRecord[]>(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!readRecord(reader, records[i])) return;
  }

  const uint64_t dataStart = reader.pos;
  for (uint32_t i = 0; i < count && table.count < kArchiveTableCapacity; ++i) {
    const TableRecord& record = records[i];
    if (dataStart + record.offset + record.size > size) continue;
    storeEntry(table, archive, dataStart, record);
  }
}

const ArchiveEntry* findEntry(const ArchiveTable& table, const char* name) {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < table.count; ++i) {
    if (std::strcmp(table.entries[i].name.get(), name) == 0) return &table.entries[i];
  }
  return nullptr;
}

const char* entryName(const ArchiveTable& table, uint32_t i) {
  return i < table.count ? table.entries[i].name.get() : nullptr;
}

bool storeBytes(ArchiveTable& table, const char* name, const unsigned char* bytes, uint32_t size) {
  ArchiveEntry* entry = nullptr;
  for (uint32_t i = 0; i < table.count && !entry; ++i) {
    if (std::strcmp(table.entries[i].name.get(), name) == 0) entry = &table.entries[i];
  }
  if (!entry) {
    if (table.count == kArchiveTableCapacity) return false;
    entry = &table.entries[table.count++];
    const size_t length = std::strlen(name);
    entry->name = std::make_unique<char[]>(length + 1);
    std::memcpy(entry->name.get(), name, length + 1);
  }
  entry->data = std::make_unique<unsigned char[]>(uint64_t{size} + 1);
  if (size) std::memcpy(entry->data.get(), bytes, size);
  entry->data[size] = 0;
  entry->size = size;
  return true;
}

void clearTable(ArchiveTable& table) {
  for (uint32_t i = 0; i < table.count; ++i) table.entries[i] = ArchiveEntry();
  table.count = 0;
}

}  // namespace

void mountTextArchive(const unsigned char* archive, uint32_t size) {
  mountArchive(textTable, archive, size);
}

void mountSizedArchive(const unsigned char* archive, uint32_t size) {
  mountArchive(sizedTable, archive, size);
}

const char* findText(const char* name) {
  const ArchiveEntry* entry = findEntry(textTable, name);
  return entry ? reinterpret_cast<const char*>(entry->data.get()) : nullptr;
}

const unsigned char* findFile(const char* name, uint32_t* size) {
  const ArchiveEntry* entry = findEntry(sizedTable, name);
  if (!entry) return nullptr;
  if (size) *size = entry->size;
  return entry->data.get();
}

uint32_t mountedTextCount() {
  return textTable.count;
}
uint32_t mountedFileCount() {
  return sizedTable.count;
}

const char* mountedTextName(uint32_t i) {
  return entryName(textTable, i);
}
const char* mountedFileName(uint32_t i) {
  return entryName(sizedTable, i);
}

bool storeText(const char* name, const unsigned char* bytes, uint32_t size) {
  return storeBytes(textTable, name, bytes, size);
}
bool storeFile(const char* name, const unsigned char* bytes, uint32_t size) {
  return storeBytes(sizedTable, name, bytes, size);
}

void clearArchiveTables() {
  clearTable(textTable);
  clearTable(sizedTable);
}
