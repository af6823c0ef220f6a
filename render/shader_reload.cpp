// Trying shader sources on programs of their own, placing the compiler's
// messages in the files, and releasing forgotten programs.
#include "render/shader_reload.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/resource_archive.h"
#include "platform/gl_procs.h"
#include "render/composition.h"
#include "render/gl_entry_points.h"
#include "render/pass_programs.h"

namespace {

// Releasing is only done by the live show's reload: fetched on first need.
using DeleteFn = void(APIENTRYP)(GLuint);

// Looked up once, like the log functions; release tests for null and then leaves the objects
// alone.
DeleteFn deleteProgramFn() {
  static DeleteFn fn = reinterpret_cast<DeleteFn>(platformGlProcAddress("glDeleteProgram"));
  return fn;
}

DeleteFn deleteShaderFn() {
  static DeleteFn fn = reinterpret_cast<DeleteFn>(platformGlProcAddress("glDeleteShader"));
  return fn;
}

int newlines(const char* text) {
  return text ? static_cast<int>(std::count(text, text + std::strlen(text), '\n')) : 0;
}

// "0:12(5): error: ..." (Mesa), "0(12) : error ..." (NVIDIA), "ERROR: 0:12: ..."
// (AMD, Intel): the source string and the line, and where the message starts.
bool logPlace(const std::string& line, int* lineNo, size_t* rest) {
  // Reads an optional severity word, the source string's number, a separator and the line number.
  // The outputs are written only when all of that was found.
  size_t i = 0;
  for (const char* prefix : {"ERROR: ", "WARNING: "}) {
    if (line.compare(0, std::strlen(prefix), prefix) == 0) i = std::strlen(prefix);
  }
  const size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  // The separator tells a place from a line that merely starts with a number: "3 errors" is
  // refused here.
  if (i == digits || i >= line.size() || (line[i] != ':' && line[i] != '(')) return false;
  const size_t start = ++i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == start) return false;
  *lineNo = std::atoi(line.c_str() + start);
  // Skip what comes before the message: a column, a bracket, colons.
  if (i < line.size() && line[i] == ')') ++i;
  // In "0:12(5): error: x" this steps over the column "(5)", and the loop below over ": ", leaving
  // "error: x". In "0(12) : error x" the closing bracket has already been skipped, so only " : "
  // remains to be dropped.
  if (i < line.size() && line[i] == '(') {
    const size_t close = line.find(')', i);
    if (close != std::string::npos) i = close + 1;
  }
  while (i < line.size() && (line[i] == ':' || line[i] == ' ')) ++i;
  *rest = i;
  return true;
}

// Compares the characters, not the pointers. Null stands both for a source that was not given and
// for one the archive does not have.
const char* textOf(const std::string& name, const char* changedName, const char* changedText) {
  if (name.empty()) return nullptr;
  return name == changedName ? changedText : findText(name.c_str());
}

// One stage of a program with the changed text in place; the compiler's
// complaints are added to *errors.
GLuint tryStage(GLenum kind, const std::string& own, const std::string& extra,
                const char* changedName, const char* changedText,
                std::vector<std::string>* errors) {
  const char* ownText = textOf(own, changedName, changedText);
  const char* extraText = textOf(extra, changedName, changedText);
  if (!ownText) {
    // No shader has been created yet; release skips the 0, and the added error keeps tryProgram
    // from linking.
    errors->push_back(own + ": missing");
    return 0;
  }
  std::unique_ptr<char[]> joined;
  // Joined as in buildProgram, so the compiler counts lines through both files as one text.
  const char* text = extraText ? (joined = joinSources(ownText, extraText)).get() : ownText;
  const GLuint shader = gl.CreateShader(kind);
  const GLint length = static_cast<GLint>(std::strlen(text) + 1);
  gl.ShaderSource(shader, 1, &text, &length);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    // ownText is passed rather than looked up again, because the split between the files must be
    // counted in the text just compiled, which may be the changed one.
    std::vector<std::string> placed = placeShaderLog(shaderLog(shader), own.c_str(), ownText,
                                                     extraText ? extra.c_str() : nullptr);
    // A driver may give no log, but tryProgram judges success by whether the error list grew, so a
    // failed compile must add at least one entry.
    if (placed.empty()) placed.push_back(own + ": does not compile");
    errors->insert(errors->end(), placed.begin(), placed.end());
  }
  return shader;
}

// The program goes first: GL keeps a deleted shader alive while it is attached to a program. Zero
// names are objects that were never made.
void release(GLuint program, GLuint vertex, GLuint fragment) {
  if (DeleteFn del = deleteProgramFn()) {
    if (program) del(program);
  }
  if (DeleteFn del = deleteShaderFn()) {
    if (vertex) del(vertex);
    if (fragment) del(fragment);
  }
}

bool tryProgram(const BuiltProgram& p, const char* name, const char* text,
                std::vector<std::string>* errors) {
  // The list may already hold complaints about other programs, so success means it has not grown
  // since here, not that it is empty.
  const size_t before = errors->size();
  const GLuint vertex = tryStage(GL_VERTEX_SHADER, p.vertex, p.extraVertex, name, text, errors);
  const GLuint fragment =
      tryStage(GL_FRAGMENT_SHADER, p.fragment, p.extraFragment, name, text, errors);
  GLuint program = 0;
  // Linking is tried only when both stages compiled; otherwise program stays 0 and the compiler's
  // messages stand alone.
  if (errors->size() == before) {
    program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      std::string log = programLog(program);
      while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
      errors->push_back(std::string(name) + ": the program " + p.vertex + " + " + p.fragment +
                        " does not link" + (log.empty() ? "" : ": " + log));
    }
  }
  // Reached after success and failure alike. These objects exist only for the trial; the ones
  // named in p are not touched.
  release(program, vertex, fragment);
  return errors->size() == before;
}

}  // namespace

std::vector<std::string> placeShaderLog(const std::string& log, const char* firstName,
                                        const char* firstText, const char* secondName) {
  std::vector<std::string> placed;
  const int firstLines = newlines(firstText);
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    int lineNo = 0;
    size_t rest = 0;
    if (!logPlace(line, &lineNo, &rest)) {
      placed.push_back(std::string(firstName) + ": " + line);
      continue;
    }
    // Without a second file the number is kept as it is, even past the end of the first text.
    const bool inSecond = secondName && lineNo > firstLines;
    const int fileLine = inSecond ? lineNo - firstLines : lineNo;
    placed.push_back(std::string(inSecond ? secondName : firstName) + ":" +
                     std::to_string(fileLine) + ": " + line.substr(rest));
  }
  return placed;
}

bool tryShaderSource(const char* fileName, const char* text, std::vector<std::string>* errors) {
  std::vector<std::string> found;
  for (const BuiltProgram& p : builtPrograms()) {
    // The return value is not needed, since found collects the complaints; the loop goes on after
    // a failure so that one call reports on each program using the file.
    if (p.uses(fileName)) tryProgram(p, fileName, text, &found);
  }
  // Programs that share a file report its faults once each.
  for (const std::string& e : found) {
    if (std::find(errors->begin(), errors->end(), e) == errors->end()) errors->push_back(e);
  }
  // Judged by found, because errors may hold entries from earlier calls and repeated complaints
  // are not added to it. A file that no recorded program uses gives true without compiling
  // anything.
  return found.empty();
}

// Until programs are built again the list is empty, so tryShaderSource has nothing to try a source
// on. The returned records carry the names deleteShowPrograms needs; keep them until then.
std::vector<BuiltProgram> forgetShowPrograms() {
  forgetPassPrograms();
  forgetCompositionProgram();
  return takeBuiltPrograms();
}

// The records hold the shaders as well, because buildProgram leaves them alive after the link.
void deleteShowPrograms(const std::vector<BuiltProgram>& programs) {
  for (const BuiltProgram& p : programs) release(p.program, p.vertexShader, p.fragmentShader);
}
