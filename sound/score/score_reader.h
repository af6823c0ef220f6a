// Reads the text form of a song (see data/song/FORMAT.md) into a Score.
#pragma once

#include <string>

#include "sound/score/score.h"

namespace score {

// False with "name:line: message" in *error at the first mistake. On success
// the streams are sorted and ready for writeSongData.
bool readScore(const std::string& text, const std::string& name, Score* score, std::string* error);

}  // namespace score
