// Listing a source tree's files and loading each kind.
#include "frame/show_sources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/resource_archive.h"
#include "content/path_source.h"
#include "frame/show_hooks.h"
#include "render/shader_reload.h"
#include "sound/score/score_reader.h"
#include "sound/score/song_writer.h"

const char kScoreSource[] = "data/song/vantobel.song";

namespace {

// stat follows symbolic links, so a link to a folder counts as one; a path that is missing or
// cannot be reached gives false, just like a plain file.
bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readText(const std::string& path, std::string* text, std::string* error) {
  // Binary mode keeps the bytes as they lie on disk: load compares them with the text last taken,
  // and loadShader looks for zero bytes in them.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

const unsigned char* bytesOf(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// Trailing slashes go, so that "tree//" gives "tree/data", while a root of "/" keeps its own. A
// call that returns false has already replaced root_ and both flags.
bool ShowSources::open(const std::string& root, std::string* error, std::string* note) {
  root_ = root;
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  haveData_ = isFolder(root_ + "/data");
  haveShaders_ = isFolder(root_ + "/shaders");
  if (!isFolder(root_)) {
    *error = "--data " + root + ": no such folder";
    return false;
  }
  if (!haveData_ && !haveShaders_) {
    *error = "--data " + root + ": holds neither data/ nor shaders/; give the source tree's root";
    if (isFolder(root_ + "/paths") || isFolder(root_ + "/song"))
      *error += " (this looks like its data/ folder)";
    return false;
  }
  // At most one of the two notes below is set, as a tree lacking both folders was refused above;
  // an empty note means both were found.
  note->clear();
  if (!haveData_) *note = root_ + " has no data/: the camera paths and the score stay built in";
  if (!haveShaders_) *note = root_ + " has no shaders/: the shaders stay built in";
  return true;
}

namespace {

SourceFile sourceFile(SourceKind kind, const std::string& name, const std::string& path) {
  SourceFile f;
  f.kind = kind;
  f.name = name;
  f.path = path;
  return f;
}

}  // namespace

// Rebuilds the list from nothing, which forgets what was taken before and makes earlier references
// into files() stale. Names come from the mounted archives, not from the disk: a file the tree
// adds is not listed, and one it lacks shows up as a read error in load.
void ShowSources::listFiles() {
  files_.clear();
  if (haveData_) {
    for (uint32_t i = 0; i < mountedFileCount(); ++i) {
      const std::string name = mountedFileName(i);
      files_.push_back(
          sourceFile(SourceKind::CameraPath, name, root_ + "/data/paths/" + name + ".txt"));
    }
    files_.push_back(sourceFile(SourceKind::Score, "vantobel.song", root_ + "/" + kScoreSource));
  }
  if (haveShaders_) {
    for (uint32_t i = 0; i < mountedTextCount(); ++i) {
      const std::string name = mountedTextName(i);
      SourceFile f = sourceFile(SourceKind::Shader, name, root_ + "/shaders/" + name);
      // The built-in text counts as taken, so a shader file equal to it comes back Unchanged
      // without being tried. Paths and the score start with everTaken false, so their first load
      // always compiles them.
      f.taken = findText(name.c_str());
      f.everTaken = true;
      files_.push_back(f);
    }
  }
}

// The index is not checked and must lie within the current files(). The file's record changes only
// on success: with A taken, a faulty B is refused and tried again at the next load, while going
// back to A gives Unchanged.
SourceOutcome ShowSources::load(int index, std::vector<std::string>* errors) {
  SourceFile& f = files_[index];
  std::string text, error;
  if (!readText(f.path, &text, &error)) {
    errors->push_back(error);
    return SourceOutcome::Refused;
  }
  // Without everTaken, an empty file that was never loaded would match the empty taken text and
  // pass as Unchanged.
  if (f.everTaken && text == f.taken) return SourceOutcome::Unchanged;
  bool ok = false;
  switch (f.kind) {
    case SourceKind::CameraPath:
      ok = loadPath(f, text, errors);
      break;
    case SourceKind::Shader:
      ok = loadShader(f, text, errors);
      break;
    case SourceKind::Score:
      ok = loadScore(f, text, errors);
      break;
  }
  if (!ok) return SourceOutcome::Refused;
  f.taken = text;
  f.everTaken = true;
  return SourceOutcome::Taken;
}

// Compiles into a local buffer first, so a text with an error never reaches storeFile.
bool ShowSources::loadPath(SourceFile& f, const std::string& text,
                           std::vector<std::string>* errors) {
  std::vector<unsigned char> anm;
  std::string error;
  if (!compilePathSource(text, f.path, &anm, &error)) {
    errors->push_back(error);
    return false;
  }
  if (!storeFile(f.name.c_str(), anm.data(), static_cast<uint32_t>(anm.size()))) {
    errors->push_back(f.path + ": the path table is full");
    return false;
  }
  return true;
}

bool ShowSources::loadShader(SourceFile& f, const std::string& text,
                             std::vector<std::string>* errors) {
  // The trial below gets the text through c_str(), which seems to end at a zero byte: what follows
  // it would go untried and still be stored, as storeText is given the full size.
  if (text.find('\0') != std::string::npos) {
    errors->push_back(f.path + ": holds a zero byte; a shader source is text");
    return false;
  }
  std::vector<std::string> faults;
  if (!tryShaderSource(f.name.c_str(), text.c_str(), &faults)) {
    // The messages name the show's files; on disk they sit in shaders/.
    for (const std::string& fault : faults) errors->push_back(root_ + "/shaders/" + fault);
    return false;
  }
  return storeText(f.name.c_str(), bytesOf(text), static_cast<uint32_t>(text.size()));
}

bool ShowSources::loadScore(SourceFile& f, const std::string& text,
                            std::vector<std::string>* errors) {
  score::Score song;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!score::readScore(text, f.path, &song, &error)) {
    errors->push_back(error);
    return false;
  }
  // readScore was handed the path for its messages; writeSongData is not, so the path is put in
  // front here.
  if (!score::writeSongData(song, &bytes, &error)) {
    errors->push_back(f.path + ": " + error);
    return false;
  }
  // Reached only with a complete song. useShowSong copies the bytes, so the local vector may go;
  // it also ends a running sound seek and, if the player is already open, opens it again on the
  // new song without calling play.
  useShowSong(bytes);
  return true;
}
