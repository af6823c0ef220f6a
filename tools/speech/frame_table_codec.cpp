// Parsing and packing of the phoneme frame table.
#include "tools/speech/frame_table_codec.h"

#include <sstream>

namespace speech {

namespace {

std::string rowLabel(const FrameTableSource& table, int row) {
  return "row " + std::to_string(row) + " (" + table.names[row] + ")";
}

// Strips a '#' comment; true when something but blanks remains.
bool contentOf(std::string line, std::string* content) {
  size_t hash = line.find('#');
  if (hash != std::string::npos) line.erase(hash);
  *content = line;
  // Counting \r as a blank lets empty lines with CRLF endings be skipped.
  return line.find_first_not_of(" \t\r") != std::string::npos;
}

}  // namespace

// Rows may come in any order, since the number on a line picks its slot; seen catches duplicates
// at once and gaps at the end. On failure the table keeps whatever was read before.
bool parseFrameTable(const std::string& text, FrameTableSource* table, std::string* error) {
  bool seen[kRowCount] = {};
  std::istringstream lines(text);
  std::string line;
  for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
    std::string content;
    if (!contentOf(line, &content)) continue;
    std::istringstream in(content);
    std::string where = "line " + std::to_string(lineNumber);
    int row;
    std::string name;
    if (!(in >> row >> name)) {
      *error = where + ": expected a row number and a name";
      return false;
    }
    if (row < 0 || row >= kRowCount) {
      *error = where + ": row " + std::to_string(row) + " is outside 0-68";
      return false;
    }
    if (seen[row]) {
      *error = where + ": row " + std::to_string(row) + " appears twice";
      return false;
    }
    seen[row] = true;
    // Stored before the values, because rowLabel() reads it for the messages below.
    table->names[row] = name;
    for (int field = 0; field < kFieldCount; ++field) {
      if (!(in >> table->values[row][field])) {
        *error = where + ": " + rowLabel(*table, row) + " needs 19 integers, field " +
                 kFieldNames[field] + " is missing or not an integer";
        return false;
      }
    }
    std::string extra;
    // Also catches a tail glued to the last number: 3.5 reads as 3 and leaves .5 here.
    if (in >> extra) {
      *error = where + ": " + rowLabel(*table, row) + " has more than 19 values";
      return false;
    }
  }
  for (int row = 0; row < kRowCount; ++row) {
    if (!seen[row]) {
      *error = "row " + std::to_string(row) + " is missing";
      return false;
    }
  }
  return true;
}

// Walks one field through all rows before the next. previous is not reset between fields, so a
// field's first row is stored relative to the last row of the field before, each counted in its
// own steps. With a step of 5, a first field of 100, 110, 95 scales to 20, 22, 19 and is stored as
// 20, 2, -3.
bool packFrameDeltas(const FrameTableSource& table, std::vector<int8_t>* deltas,
                     std::string* error) {
  deltas->clear();
  int previous = 0;
  for (int field = 0; field < kFieldCount; ++field) {
    int scale = kFieldScale[field];
    for (int row = 0; row < kRowCount; ++row) {
      int value = table.values[row][field];
      std::string where = rowLabel(table, row) + ", field " + kFieldNames[field] + ": ";
      // Only exact multiples pass, so the divisions below lose nothing; negative values work
      // alike, -10 with a step of 5 being -2.
      if (value % scale != 0) {
        *error = where + std::to_string(value) + " is not a multiple of " + std::to_string(scale);
        return false;
      }
      // In 64 bits: a value near the int range minus the previous one
      // would overflow.
      const long long delta = (long long)(value / scale) - previous;
      if (delta < -128 || delta > 127) {
        *error = where + std::to_string(value) + " is " + std::to_string(delta) + " steps of " +
                 std::to_string(scale) +
                 " from the value stored before it; a step must lie in -128..127";
        return false;
      }
      deltas->push_back(int8_t(delta));
      previous = value / scale;
    }
  }
  return true;
}

}  // namespace speech
