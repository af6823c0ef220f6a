// The GL entry points beyond OpenGL 1.1, fetched once after the context is
// current. Call them through the global table: gl.BindFramebufferEXT(...).
//
// The fetch is also the program's only capability check: a single missing
// name fails the start-up (see loadGlEntryPoints).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// The multitexture calls of the fixed pipeline have no pointer types in the
// system's glext.h (they are part of the compatibility profile only).
typedef void(APIENTRYP VantobelMultiTexCoord2fProc)(GLenum target, GLfloat s, GLfloat t);
typedef void(APIENTRYP VantobelClientActiveTextureProc)(GLenum texture);

// X(member, GL name, pointer type), in fetch order.
// clang-format off
#define VANTOBEL_GL_ENTRY_POINTS(X)                                                     \
  X(IsRenderbufferEXT, "glIsRenderbufferEXT", PFNGLISRENDERBUFFEREXTPROC)               \
  X(BindRenderbufferEXT, "glBindRenderbufferEXT", PFNGLBINDRENDERBUFFEREXTPROC)         \
  X(DeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT", PFNGLDELETERENDERBUFFERSEXTPROC) \
  X(GenRenderbuffersEXT, "glGenRenderbuffersEXT", PFNGLGENRENDERBUFFERSEXTPROC)         \
  X(RenderbufferStorageEXT, "glRenderbufferStorageEXT", PFNGLRENDERBUFFERSTORAGEEXTPROC) \
  X(GetRenderbufferParameterivEXT, "glGetRenderbufferParameterivEXT",                   \
    PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC)                                             \
  X(IsFramebufferEXT, "glIsFramebufferEXT", PFNGLISFRAMEBUFFEREXTPROC)                  \
  X(BindFramebufferEXT, "glBindFramebufferEXT", PFNGLBINDFRAMEBUFFEREXTPROC)            \
  X(DeleteFramebuffersEXT, "glDeleteFramebuffersEXT", PFNGLDELETEFRAMEBUFFERSEXTPROC)   \
  X(GenFramebuffersEXT, "glGenFramebuffersEXT", PFNGLGENFRAMEBUFFERSEXTPROC)            \
  X(CheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT",                           \
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)                                                 \
  X(FramebufferTexture1DEXT, "glFramebufferTexture1DEXT", PFNGLFRAMEBUFFERTEXTURE1DEXTPROC) \
  X(FramebufferTexture2DEXT, "glFramebufferTexture2DEXT", PFNGLFRAMEBUFFERTEXTURE2DEXTPROC) \
  X(FramebufferTexture3DEXT, "glFramebufferTexture3DEXT", PFNGLFRAMEBUFFERTEXTURE3DEXTPROC) \
  X(FramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT",                         \
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)                                                \
  X(GetFramebufferAttachmentParameterivEXT, "glGetFramebufferAttachmentParameterivEXT", \
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC)                                    \
  X(GenerateMipmapEXT, "glGenerateMipmapEXT", PFNGLGENERATEMIPMAPEXTPROC)               \
  X(BlitFramebufferEXT, "glBlitFramebufferEXT", PFNGLBLITFRAMEBUFFEREXTPROC)            \
  X(RenderbufferStorageMultisampleEXT, "glRenderbufferStorageMultisampleEXT",           \
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC)                                         \
  X(TexImage3D, "glTexImage3D", PFNGLTEXIMAGE3DPROC)                                    \
  X(DrawRangeElements, "glDrawRangeElements", PFNGLDRAWRANGEELEMENTSPROC)               \
  X(MultiTexCoord2f, "glMultiTexCoord2f", VantobelMultiTexCoord2fProc)                 \
  X(ActiveTexture, "glActiveTexture", PFNGLACTIVETEXTUREPROC)                           \
  X(ClientActiveTexture, "glClientActiveTexture", VantobelClientActiveTextureProc)         \
  X(BindBuffer, "glBindBuffer", PFNGLBINDBUFFERPROC)                                    \
  X(DeleteBuffers, "glDeleteBuffers", PFNGLDELETEBUFFERSPROC)                           \
  X(GenBuffers, "glGenBuffers", PFNGLGENBUFFERSPROC)                                    \
  X(BufferData, "glBufferData", PFNGLBUFFERDATAPROC)                                    \
  X(MapBuffer, "glMapBuffer", PFNGLMAPBUFFERPROC)                                       \
  X(UnmapBuffer, "glUnmapBuffer", PFNGLUNMAPBUFFERPROC)                                 \
  X(DrawBuffers, "glDrawBuffers", PFNGLDRAWBUFFERSPROC)                                 \
  X(AttachShader, "glAttachShader", PFNGLATTACHSHADERPROC)                              \
  X(CompileShader, "glCompileShader", PFNGLCOMPILESHADERPROC)                           \
  X(CreateProgram, "glCreateProgram", PFNGLCREATEPROGRAMPROC)                           \
  X(CreateShader, "glCreateShader", PFNGLCREATESHADERPROC)                              \
  X(GetProgramiv, "glGetProgramiv", PFNGLGETPROGRAMIVPROC)                              \
  X(GetShaderiv, "glGetShaderiv", PFNGLGETSHADERIVPROC)                                 \
  X(GetUniformLocation, "glGetUniformLocation", PFNGLGETUNIFORMLOCATIONPROC)            \
  X(LinkProgram, "glLinkProgram", PFNGLLINKPROGRAMPROC)                                 \
  X(ShaderSource, "glShaderSource", PFNGLSHADERSOURCEPROC)                              \
  X(UseProgram, "glUseProgram", PFNGLUSEPROGRAMPROC)                                    \
  X(Uniform1f, "glUniform1f", PFNGLUNIFORM1FPROC)                                       \
  X(Uniform2f, "glUniform2f", PFNGLUNIFORM2FPROC)                                       \
  X(Uniform3f, "glUniform3f", PFNGLUNIFORM3FPROC)                                       \
  X(Uniform4f, "glUniform4f", PFNGLUNIFORM4FPROC)                                       \
  X(Uniform1i, "glUniform1i", PFNGLUNIFORM1IPROC)                                       \
  X(Uniform2fv, "glUniform2fv", PFNGLUNIFORM2FVPROC)                                    \
  X(Uniform3fv, "glUniform3fv", PFNGLUNIFORM3FVPROC)                                    \
  X(Uniform4fv, "glUniform4fv", PFNGLUNIFORM4FVPROC)                                    \
  X(UniformMatrix3fv, "glUniformMatrix3fv", PFNGLUNIFORMMATRIX3FVPROC)                  \
  X(UniformMatrix4fv, "glUniformMatrix4fv", PFNGLUNIFORMMATRIX4FVPROC)
// clang-format on

struct GlEntryPoints {
#define VANTOBEL_GL_MEMBER(member, name, type) type member = nullptr;
  VANTOBEL_GL_ENTRY_POINTS(VANTOBEL_GL_MEMBER)
#undef VANTOBEL_GL_MEMBER
};

constexpr int kGlEntryPointCount = 51;

// Filled by loadGlEntryPoints; read-only afterwards, main thread only.
extern GlEntryPoints gl;

// Asks the platform for every name in table order and stops at the first one
// the current context does not provide. True when all 51 resolved.
bool loadGlEntryPoints();
// Empties the table before the context goes (GL objects destroyed later
// then leave their names to the process end).
void forgetGlEntryPoints();

// The names in fetch order (for diagnostics and tests).
extern const char* const kGlEntryPointNames[kGlEntryPointCount];
