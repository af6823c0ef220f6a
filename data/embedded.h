// Content packed into the executable at build time (see cmake/Embed.cmake).
#pragma once

struct EmbeddedBlob {
  const unsigned char* bytes;
  unsigned size;
};

// Resource archive of the GLSL sources in shaders/.
extern const EmbeddedBlob shaderArchive;
// Resource archive of the camera paths (.anm files built from data/paths/).
extern const EmbeddedBlob pathArchive;
// The embedded TrueType face "Tinsnips" (data/fonts/Tinsnips.ttf).
extern const EmbeddedBlob tinsnipsFont;
// The show's song as SongData bytes, compiled from data/song/vantobel.song.
extern const EmbeddedBlob songData;
