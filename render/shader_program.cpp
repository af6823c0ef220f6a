// Program building: archive look-up, source joining, compile and link.
#include "render/shader_program.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/resource_archive.h"
#include "platform/gl_procs.h"
#include "render/gl_entry_points.h"

namespace {

// The info-log calls are diagnostics only: they are not part of the start-up
// capability check, so they are fetched on first need and may be absent.
using ShaderLogFn = void(APIENTRYP)(GLuint, GLsizei, GLsizei*, GLchar*);

// The look-up runs once, on the first call. A null result is kept as well, so fetchLog and
// reportLog test the pointer before using it.
ShaderLogFn shaderInfoLogFn() {
  static ShaderLogFn fn =
      reinterpret_cast<ShaderLogFn>(platformGlProcAddress("glGetShaderInfoLog"));
  return fn;
}

ShaderLogFn programInfoLogFn() {
  static ShaderLogFn fn =
      reinterpret_cast<ShaderLogFn>(platformGlProcAddress("glGetProgramInfoLog"));
  return fn;
}

// The programs built so far (the live show rebuilds them from changed sources).
std::vector<BuiltProgram> built;

// GL counts the terminating zero in the log length, so a length of 1 or less means there is no
// text. The string is made long enough for text and zero, then cut to the count GL wrote, which
// leaves the zero out: a log of "bad" has length 4 and gives a string of 3 characters.
std::string fetchLog(ShaderLogFn fetch, GLuint object, GLint logLength) {
  if (!fetch || logLength <= 1) return std::string();
  std::string log(static_cast<size_t>(logLength), '\0');
  GLsizei written = 0;
  fetch(object, logLength, &written, &log[0]);
  log.resize(static_cast<size_t>(written));
  return log;
}

void reportLog(ShaderLogFn fetch, GLuint object, GLint logLength, const char* what) {
  if (!fetch || logLength <= 1) {
    std::fprintf(stderr, "%s failed\n", what);
    return;
  }
  // GL cuts a longer log to fit, at most 4095 characters and the zero, so logLength is needed only
  // to tell whether there is a log.
  char log[4096];
  fetch(object, sizeof log, nullptr, log);
  std::fprintf(stderr, "%s failed:\n%s\n", what, log);
}

const char* shaderKindName(uint32_t kind) {
  return kind == GL_VERTEX_SHADER ? "vertex shader compile" : "fragment shader compile";
}

}  // namespace

// Nothing is put between the texts: if a does not end in a newline, b's first line continues a's
// last one. placeShaderLog relies on this plain joining when it splits line numbers by the
// newlines in the first text.
std::unique_ptr<char[]> joinSources(const char* a, const char* b) {
  const size_t lengthA = std::strlen(a);
  const size_t lengthB = std::strlen(b);
  std::unique_ptr<char[]> joined(new char[lengthA + lengthB + 2]);
  std::memcpy(joined.get(), a, lengthA);
  std::memcpy(joined.get() + lengthA, b, lengthB);
  joined[lengthA + lengthB] = '\0';
  return joined;
}

// Returns the shader's name whether or not it compiled. A failure is printed here and shows again
// at the link, because a program with an uncompiled shader attached does not link.
uint32_t compileShader(const char* text, uint32_t kind) {
  const GLuint shader = gl.CreateShader(kind);
  // The terminating zero is counted, as the sources have always been handed over.
  const GLint length = static_cast<GLint>(std::strlen(text) + 1);
  gl.ShaderSource(shader, 1, &text, &length);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE, logLength = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  if (compiled != GL_TRUE) reportLog(shaderInfoLogFn(), shader, logLength, shaderKindName(kind));
  return shader;
}

// The shaders stay attached after the link, and the name is returned even when the link failed, so
// a caller that cares has to ask for GL_LINK_STATUS itself.
ShaderProgram linkProgram(uint32_t vertexShader, uint32_t fragmentShader) {
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertexShader);
  gl.AttachShader(program, fragmentShader);
  gl.LinkProgram(program);
  GLint linked = GL_FALSE, logLength = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
  if (linked != GL_TRUE) reportLog(programInfoLogFn(), program, logLength, "program link");
  return program;
}

ShaderProgram buildProgram(const char* vertexName, const char* fragmentName,
                           const char* extraVertexName, const char* extraFragmentName) {
  const char* vertexText = findText(vertexName);
  const char* fragmentText = findText(fragmentName);
  const char* extraVertex = extraVertexName ? findText(extraVertexName) : nullptr;
  const char* extraFragment = extraFragmentName ? findText(extraFragmentName) : nullptr;
  // Decided before the first GL object is created, so a missing source leaves neither a stray
  // shader nor a record in the list.
  if (!vertexText || !fragmentText) return InvalidProgram;
  // GL keeps its own copy of a shader's text, so the joined texts can go once
  // the shaders are compiled.
  std::unique_ptr<char[]> joinedVertex, joinedFragment;
  // joinedVertex owns the buffer that vertexText now points into, so it has to outlive the compile
  // below; a temporary would be gone at the end of this statement.
  if (extraVertex) vertexText = (joinedVertex = joinSources(vertexText, extraVertex)).get();
  if (extraFragment) {
    fragmentText = (joinedFragment = joinSources(fragmentText, extraFragment)).get();
  }
  const uint32_t vertexShader = compileShader(vertexText, GL_VERTEX_SHADER);
  const uint32_t fragmentShader = compileShader(fragmentText, GL_FRAGMENT_SHADER);
  const ShaderProgram program = linkProgram(vertexShader, fragmentShader);
  // Asked a second time only to add the file names, which linkProgram does not know, to the
  // message it has already printed.
  GLint linked = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) std::fprintf(stderr, "  (program %s + %s)\n", vertexName, fragmentName);
  BuiltProgram record;
  record.program = program;
  record.vertexShader = vertexShader;
  record.fragmentShader = fragmentShader;
  record.vertex = vertexName;
  record.fragment = fragmentName;
  // Recorded only when the text was found, so uses() answers for the sources that really went into
  // the program.
  if (extraVertex) record.extraVertex = extraVertexName;
  if (extraFragment) record.extraFragment = extraFragmentName;
  // Programs that failed to compile or link are recorded too, so tryShaderSource can later try a
  // corrected source on them.
  built.push_back(std::move(record));
  return program;
}

// This is the live list, not a copy: a later buildProgram may move its elements, and
// takeBuiltPrograms empties it, so references into it must not be kept across either.
const std::vector<BuiltProgram>& builtPrograms() {
  return built;
}

std::vector<BuiltProgram> takeBuiltPrograms() {
  std::vector<BuiltProgram> taken;
  taken.swap(built);
  return taken;
}

std::string shaderLog(uint32_t shader) {
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  return fetchLog(shaderInfoLogFn(), shader, length);
}

std::string programLog(ShaderProgram program) {
  GLint length = 0;
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  return fetchLog(programInfoLogFn(), program, length);
}

// Asks GL on each call and stores nothing; the caller keeps the result, which holds only for this
// program and has to be fetched again after a rebuild.
int32_t uniformLocation(ShaderProgram program, const char* name) {
  return gl.GetUniformLocation(program, name);
}
