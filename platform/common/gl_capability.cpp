// What the current GL context offers, from its version and extension strings.
#ifdef _WIN32
#include <windows.h>  // before GL/gl.h, which needs its calling conventions
#endif
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "platform/common/gl_capability.h"

namespace {

// The extension each EXT name we may ask for belongs to.
struct ExtName {
  const char* function;
  const char* extension;
};

const ExtName kExtNames[] = {
    {"glIsRenderbufferEXT", "GL_EXT_framebuffer_object"},
    {"glBindRenderbufferEXT", "GL_EXT_framebuffer_object"},
    {"glDeleteRenderbuffersEXT", "GL_EXT_framebuffer_object"},
    {"glGenRenderbuffersEXT", "GL_EXT_framebuffer_object"},
    {"glRenderbufferStorageEXT", "GL_EXT_framebuffer_object"},
    {"glGetRenderbufferParameterivEXT", "GL_EXT_framebuffer_object"},
    {"glIsFramebufferEXT", "GL_EXT_framebuffer_object"},
    {"glBindFramebufferEXT", "GL_EXT_framebuffer_object"},
    {"glDeleteFramebuffersEXT", "GL_EXT_framebuffer_object"},
    {"glGenFramebuffersEXT", "GL_EXT_framebuffer_object"},
    {"glCheckFramebufferStatusEXT", "GL_EXT_framebuffer_object"},
    {"glFramebufferTexture1DEXT", "GL_EXT_framebuffer_object"},
    {"glFramebufferTexture2DEXT", "GL_EXT_framebuffer_object"},
    {"glFramebufferTexture3DEXT", "GL_EXT_framebuffer_object"},
    {"glFramebufferRenderbufferEXT", "GL_EXT_framebuffer_object"},
    {"glGetFramebufferAttachmentParameterivEXT", "GL_EXT_framebuffer_object"},
    {"glGenerateMipmapEXT", "GL_EXT_framebuffer_object"},
    {"glBlitFramebufferEXT", "GL_EXT_framebuffer_blit"},
    {"glRenderbufferStorageMultisampleEXT", "GL_EXT_framebuffer_multisample"},
};

bool endsWith(const char* s, const char* suffix) {
  size_t n = std::strlen(s), k = std::strlen(suffix);
  return n >= k && std::strcmp(s + n - k, suffix) == 0;
}

// Whole-word search in the space-separated extension list.
bool hasExtension(const char* extension) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list) return false;
  size_t k = std::strlen(extension);
  for (const char* p = list; (p = std::strstr(p, extension)) != nullptr; p += k) {
    bool startOk = p == list || p[-1] == ' ';
    bool endOk = p[k] == ' ' || p[k] == '\0';
    if (startOk && endOk) return true;
  }
  return false;
}

bool versionAtLeast2() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  return version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && major >= 2;
}

}  // namespace

bool glContextProvides(const char* name) {
  if (endsWith(name, "EXT")) {
    for (const ExtName& e : kExtNames)
      if (std::strcmp(e.function, name) == 0) return hasExtension(e.extension);
    return false;  // an EXT name we do not know which extension it needs
  }
  if (endsWith(name, "ARB")) return false;
  // Core names: everything we use is in OpenGL 2.0.
  return versionAtLeast2();
}
