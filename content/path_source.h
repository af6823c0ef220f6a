// The readable form of a camera path and its compilation to `.anm` bytes.
//
// One key per line: `time x y z` (`#` starts a comment, blank lines are
// skipped). All three channels share the keys' times. The build packs the
// compiled files into the path archive; the live show compiles the same
// sources when it reads them from a source tree. A path the show could not
// evaluate is refused with its name and line: times that do not rise, or
// values so far apart that the curve through them would leave the float
// range (SplineTrack::firstOverflowingKey).
#pragma once

#include <string>
#include <vector>

// False with "name:line: message" (or "name: message") in *error; *anm is
// then left alone.
bool compilePathSource(const std::string& text, const std::string& name,
                       std::vector<unsigned char>* anm, std::string* error);
