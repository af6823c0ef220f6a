// Writes the fuzz targets' seed corpora from the shipped data: the archives,
// each camera path, the song, its speech texts and the font, one file per
// input under OUT/<target>/. The score seeds are copied by the build itself.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/resource_archive.h"
#include "data/embedded.h"
#include "sound/player/song_layout.h"

namespace {

// Fills one folder per target under the given output folder, one file per input. main writes the
// embedded blobs whole, then mounts the path archive to pull out single camera paths, and parses
// the song to reach its speech texts. Each write goes through put, whose results combine into the
// exit status.
std::string outDir;

bool put(const std::string& target, const std::string& name, const void* bytes, size_t size) {
  const std::string dir = outDir + "/" + target;
  // The result goes unchecked because the folder exists from the second file on; a folder that
  // could not be made shows up when fopen fails.
  mkdir(dir.c_str(), 0755);
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  const bool ok = f && std::fwrite(bytes, 1, size, f) == size;
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "seed_corpora: cannot write %s/%s\n", dir.c_str(), name.c_str());
  return ok;
}

const char* const kPathNames[] = {
    "Dropcam.anm",    "DropcamAim.anm",   "InvitesYou.anm",     "InvitesYouAim.anm",
    "LogoIntro.anm",  "LogoIntroAim.anm", "textDemoParty.anm",  "textInvitesYou.anm",
    "textDrelbo.anm", "textNoOther.anm",  "textNoWannabes.anm", "textReclaim.anm",
    "TorusA.anm",     "TorusAaim.anm",    "treecam2.anm",       "treecam2Aim.anm"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seed_corpora OUT\n");
    return 2;
  }
  outDir = argv[1];
  mkdir(outDir.c_str(), 0755);
  bool ok = put("archive", "shaders", shaderArchive.bytes, shaderArchive.size) &&
            put("archive", "paths", pathArchive.bytes, pathArchive.size) &&
            put("song", "vantobel", songData.bytes, songData.size) &&
            put("font", "tinsnips", tinsnipsFont.bytes, tinsnipsFont.size);
  // findFile searches the mounted archives, so this has to come before the loop.
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  for (const char* name : kPathNames) {
    uint32_t size = 0;
    if (const unsigned char* bytes = findFile(name, &size))
      ok = put("anm", name, bytes, size) && ok;
  }
  SongLayout layout;
  if (parseSong(songData.bytes, songData.size, &layout) == SongError::None) {
    for (int i = 0; i < kSpeechTextSlots; ++i) {
      const std::string text = layout.speechTexts[i];
      // Neighbouring slots with equal text give one file, named after the first slot: A, A, B
      // yields text0 and text2.
      if (i > 0 && text == layout.speechTexts[i - 1]) continue;
      ok = put("speech", "text" + std::to_string(i), text.data(), text.size()) && ok;
    }
  }
  return ok ? 0 : 1;
}
