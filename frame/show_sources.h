// The show's content read from a source tree instead of the embedded
// archives: the camera paths (data/paths/NAME.txt, compiled as the build
// compiles them), the shaders (shaders/NAME) and the score
// (data/song/vantobel.song). Each file is loaded into the table the show's
// loaders read (or, for the score, handed to the song player); one that does
// not load leaves the version taken last in place and says why, with its
// file and line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SourceKind : uint8_t { CameraPath, Shader, Score };

struct SourceFile {
  SourceKind kind = SourceKind::CameraPath;
  std::string name;   // the show's name for it: "Dropcam.anm", "Floor.fsf", the score's file name
  std::string path;   // on disk
  std::string taken;  // the text last taken (a shader starts with the built-in one)
  bool everTaken = false;
};

enum class SourceOutcome : uint8_t {
  Unchanged,  // the file holds what was taken last
  Taken,      // loaded: the show reads the new version from now on
  Refused,    // does not load (or cannot be read): the last good version stays
};

class ShowSources {
 public:
  // Checks that `root` is a source tree's root: false with a message naming
  // what is missing when it holds neither data/ nor shaders/. A tree with
  // only one of them keeps the built-in content of the other (*note says so).
  bool open(const std::string& root, std::string* error, std::string* note);
  // One file per entry of the mounted archives, plus the score (the archives
  // must be mounted).
  void listFiles();
  const std::vector<SourceFile>& files() const { return files_; }

  // Reads file `index` and loads it. Shaders need the GL context and are
  // tried against every program built from them so far. Each complaint goes
  // to *errors as one "file:line: message" line.
  SourceOutcome load(int index, std::vector<std::string>* errors);

 private:
  bool loadPath(SourceFile& f, const std::string& text, std::vector<std::string>* errors);
  bool loadShader(SourceFile& f, const std::string& text, std::vector<std::string>* errors);
  bool loadScore(SourceFile& f, const std::string& text, std::vector<std::string>* errors);

  std::string root_;
  bool haveData_ = false;
  bool haveShaders_ = false;
  std::vector<SourceFile> files_;
};

// The score's file in a source tree, relative to its root.
extern const char kScoreSource[];
