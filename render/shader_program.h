// Building GLSL programs from the shader archive.
//
// A program is one vertex and one fragment source looked up by file name;
// the lit ones get the shared "Common.vsf" / "Common.fsf" text glued on after
// their own. Programs are built at start-up, never deleted, and their uniform
// locations are cached right after the build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ShaderProgram = uint32_t;
// Not built yet, or the build failed (a source was missing).
constexpr ShaderProgram InvalidProgram = 0xFFFF;

// Null for an extra source means none. A missing extra source counts as not
// given; a missing own source yields InvalidProgram. Compile and link errors
// do not fail the build: their info log goes to standard error and the
// program is returned anyway.
ShaderProgram buildProgram(const char* vertexName, const char* fragmentName,
                           const char* extraVertexName, const char* extraFragmentName);

// kind: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
uint32_t compileShader(const char* text, uint32_t kind);
ShaderProgram linkProgram(uint32_t vertexShader, uint32_t fragmentShader);

// a immediately followed by b, zero-terminated, in a buffer of the caller.
std::unique_ptr<char[]> joinSources(const char* a, const char* b);

// Cached location of a uniform; -1 when the program does not use it.
int32_t uniformLocation(ShaderProgram program, const char* name);

// A program buildProgram made, with the file names it was built from (empty
// where no extra source was given) and its two shaders.
struct BuiltProgram {
  ShaderProgram program = InvalidProgram;
  uint32_t vertexShader = 0, fragmentShader = 0;
  std::string vertex, fragment, extraVertex, extraFragment;
  bool uses(const char* name) const {
    return vertex == name || fragment == name || extraVertex == name || extraFragment == name;
  }
};
// Every program built so far, in the order of building.
const std::vector<BuiltProgram>& builtPrograms();
// Hands the list over and starts an empty one (the programs stay in GL).
std::vector<BuiltProgram> takeBuiltPrograms();

// The compiler's or linker's log of a shader or program ("" when empty).
std::string shaderLog(uint32_t shader);
std::string programLog(ShaderProgram program);
