// Writes a Score as SongData bytes: header, tempo stream, 16 channel blocks
// of byte-plane event streams, globals, patch table, speech texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/score/score.h"

namespace score {

// False (with a message in *error) when the score cannot be written: a gap
// between two events of one stream longer than the 24-bit delta holds, or
// events on a channel that has no notes (the format would drop them).
bool writeSongData(const Score& score, std::vector<uint8_t>* out, std::string* error);

}  // namespace score
