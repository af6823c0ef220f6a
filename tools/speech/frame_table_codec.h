// Reading the readable phoneme frame table and packing it into delta bytes.
//
// Shared by the build-time generator and its tests. The text has one row per
// line ("<row> <name> <19 integers>", '#' starts a comment); every row 0-68
// appears once. Packing divides each value by its field's step and stores the
// difference to the value before it in field-major order, which must fit a
// signed byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/speech/speech_frames.h"

namespace speech {

struct FrameTableSource {
  std::string names[kRowCount];
  int values[kRowCount][kFieldCount];
};

// False with a message naming the line when the text is malformed.
bool parseFrameTable(const std::string& text, FrameTableSource* table, std::string* error);

// False with a message naming the row and field of the first value that
// cannot be stored.
bool packFrameDeltas(const FrameTableSource& table, std::vector<int8_t>* deltas,
                     std::string* error);

}  // namespace speech
