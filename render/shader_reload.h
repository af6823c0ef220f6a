// Changed shader sources, tried before the show takes them, and the show's
// programs forgotten so that they are built again from the sources taken.
//
// A source is tried against every program built from it so far, compiled
// and linked apart from the ones the show draws with: a source that does not
// build leaves the show's programs as they are.
#pragma once

#include <string>
#include <vector>

#include "render/shader_program.h"

// Builds, apart, every program made so far from `fileName` with `text` in
// that file's place (the other files as the shader table holds them). True
// when each one compiles and links; otherwise false with every complaint of
// the compiler and the linker as one "file:line: message" line in *errors,
// the line counted in the file as written, not in the joined text.
bool tryShaderSource(const char* fileName, const char* text, std::vector<std::string>* errors);

// The lines of a compile log of `firstText` followed by the text of
// `secondName` (null when there is none), each turned into
// "file:line: message". Lines that name no place are given the first file.
std::vector<std::string> placeShaderLog(const std::string& log, const char* firstName,
                                        const char* firstText, const char* secondName);

// Before the show is built again: the shared programs' slots are emptied so
// that the next build calls make them from the current sources. Returns the
// programs built so far, to go to deleteShowPrograms once the show no longer
// draws with them.
std::vector<BuiltProgram> forgetShowPrograms();
void deleteShowPrograms(const std::vector<BuiltProgram>& programs);
