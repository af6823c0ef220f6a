// Creation, checks, binding, resolve and release of the render targets.
#include "render/render_target.h"

#include <cstdio>

#include "render/gl_entry_points.h"

// Creates, binds, resolves and releases the framebuffers that the frame is drawn into. The
// creators build on createTexture2D and checkFramebuffer and return null when a target cannot be
// completed. In use, a target is bound, cleared and drawn; a multisampled one must then go through
// resolveTarget before its colour texture holds the picture, and generateTargetMipmaps comes after
// that. This record holds the window's framebuffer name, to which unbindTarget returns.
ShowTargets showTargets;

namespace {

bool isDepthFormat(uint32_t format) {
  // Decides the transfer format in createTexture2D; any format not listed here is treated as
  // colour.
  return format == GL_DEPTH_COMPONENT16 || format == GL_DEPTH_COMPONENT24 ||
         format == GL_DEPTH_COMPONENT32;
}

// Multisampled storage for the bound renderbuffer; false unless the driver
// granted exactly kTargetSamples (more would change the resolve's look too).
bool multisampleStorage(uint32_t format, uint32_t width, uint32_t height) {
  gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, kTargetSamples, format, width, height);
  // Starts at 0 so that a query that writes nothing counts as a refusal. Both calls act on the
  // bound renderbuffer, which the caller has to bind first.
  GLint samples = 0;
  gl.GetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
  return samples == kTargetSamples;
}

// Returns null so that a creator can release a half-built target and report failure in one
// statement.
RenderTarget* discard(RenderTarget* target) {
  destroyTarget(target);
  delete target;
  return nullptr;
}

void clearStencilIfAny(const RenderTarget* target) {
  if (!target->stencilBuffer) return;
  glClearStencil(0);
  // The stencil write mask also limits clears, so all eight bits are opened first. The mask stays
  // that way afterwards.
  glStencilMask(0xFF);
  glClear(GL_STENCIL_BUFFER_BIT);
}

}  // namespace

// Leaves the new texture bound, and createMultisampleTarget relies on this when it generates
// mipmaps straight after the call.
bool createTexture2D(uint16_t width, uint16_t height, uint32_t internalFormat, bool filtered,
                     uint32_t* texture, bool borderClamp) {
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  const bool depth = isDepthFormat(internalFormat);
  // Null data allocates the level without filling it. The transfer format must still suit the
  // internal one: GL rejects a depth texture described as RGBA.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0,
               depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
  // Neither filter reads mipmaps, so the texture is complete with its base level alone.
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (borderClamp) {
    // Outside the map counts as the far plane: lit.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Replaces the edge clamp set just above; the border colour is used only in this mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
  }
  // A depth texture is only ever compared at its base level (its filter
  // takes no levels), and making levels for it costs a software driver
  // more than a tenth of a second at start-up.
  if (filtered && !depth) gl.GenerateMipmapEXT(GL_TEXTURE_2D);
  return true;
}

namespace {

// A colour texture of `format` with a depth renderbuffer.
RenderTarget* createTextureTarget(uint16_t width, uint16_t height, uint32_t format, bool filtered,
                                  bool borderClamp) {
  RenderTarget* target = new RenderTarget;
  target->width = width;
  target->height = height;
  createTexture2D(width, height, format, filtered, &target->colorTexture, borderClamp);
  gl.GenFramebuffersEXT(1, &target->drawFramebuffer);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->drawFramebuffer);
  gl.GenRenderbuffersEXT(1, &target->depthBuffer);
  gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
  // Storage goes to the bound renderbuffer and has the colour texture's size, since this extension
  // requires all attachments to have equal dimensions.
  gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
  gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                target->depthBuffer);
  gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                             target->colorTexture, 0);
  // Checked while the framebuffer is still bound, because the check looks at the current binding.
  // On failure, deleting the bound framebuffer puts the binding back to 0.
  if (!checkFramebuffer()) return discard(target);
  // Creation ends on framebuffer 0, whatever name setWindowFramebuffer has stored.
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return target;
}

}  // namespace

RenderTarget* createFloatTarget(uint16_t width, uint16_t height, bool filtered, bool borderClamp) {
  return createTextureTarget(width, height, GL_RGBA32F_ARB, filtered, borderClamp);
}

RenderTarget* createColorTarget(uint16_t width, uint16_t height) {
  return createTextureTarget(width, height, GL_RGBA8, false, false);
}

RenderTarget* createBloomTarget(uint16_t width, uint16_t height) {
  // Filtered, unlike createColorTarget: sampling is linear and the mipmap levels are allocated at
  // once.
  return createTextureTarget(width, height, GL_RGBA8, true, false);
}

// Uses two framebuffers, since multisampled renderbuffers cannot be sampled as textures: drawing
// goes to the renderbuffers of drawFramebuffer, and resolveFramebuffer wraps the ordinary textures
// that later passes read.
RenderTarget* createMultisampleTarget(uint16_t width, uint16_t height) {
  RenderTarget* target = new RenderTarget;
  target->width = width;
  target->height = height;
  createTexture2D(width, height, GL_RGBA8, false, &target->colorTexture, false);
  // Every level must exist: the composition regenerates and reads them.
  gl.GenerateMipmapEXT(GL_TEXTURE_2D);
  createTexture2D(width, height, GL_DEPTH_COMPONENT24, false, &target->depthTexture, false);
  gl.GenFramebuffersEXT(1, &target->drawFramebuffer);
  gl.GenRenderbuffersEXT(1, &target->depthBuffer);
  gl.GenRenderbuffersEXT(1, &target->colorBuffer);
  gl.GenFramebuffersEXT(1, &target->resolveFramebuffer);

  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->resolveFramebuffer);
  gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                             target->colorTexture, 0);
  gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                             target->depthTexture, 0);

  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->drawFramebuffer);
  gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->colorBuffer);
  // The steps are chained through ok: once the driver refuses the sample count for colour, depth
  // storage and the completeness check are skipped, and the target is discarded below.
  bool ok = multisampleStorage(GL_RGBA8, width, height);
  if (ok) {
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                  target->colorBuffer);
    // Rebinding is needed here because multisampleStorage sizes whichever renderbuffer is bound.
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
    ok = multisampleStorage(GL_DEPTH_COMPONENT24, width, height);
  }
  if (ok) {
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                  target->depthBuffer);
    ok = checkFramebuffer();
  }
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (!ok) return discard(target);
  gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  return target;
}

RenderTarget* createShadowTarget(uint16_t width, uint16_t height) {
  RenderTarget* target = new RenderTarget;
  target->width = width;
  target->height = height;
  // The depth map sits in colorTexture, so code that samples a target finds it in the same field
  // as a colour picture; depthTexture is not set. The filter flag gives linear filtering but no
  // mipmaps, as the format is a depth one.
  createTexture2D(width, height, GL_DEPTH_COMPONENT16, true, &target->colorTexture, true);
  gl.GenFramebuffersEXT(1, &target->drawFramebuffer);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->drawFramebuffer);
  gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                             target->colorTexture, 0);
  // There is no colour attachment, and under this extension a framebuffer whose draw or read
  // buffer names a missing attachment is incomplete. Both must be off before the check.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (!checkFramebuffer()) return discard(target);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return target;
}

bool checkFramebuffer() {
  // Reports on the framebuffer bound now, so creators call it before unbinding.
  const GLenum status = gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  std::printf("FBO ERROR : %d\n", static_cast<int>(status));
  return false;
}

bool bindTarget(const RenderTarget* target) {
  // A non-zero resolveFramebuffer is what marks a target as multisampled.
  if (target->resolveFramebuffer) glEnable(GL_MULTISAMPLE);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->drawFramebuffer);
  gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target->drawFramebuffer);
  // The first bind set both the draw and the read binding; this takes the read side off the target
  // again, so code that wants to read from it must bind it for reading itself.
  gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  return true;
}

bool unbindTarget(const RenderTarget*) {
  // The window's framebuffer need not be 0, so the stored name is used. The target argument plays
  // no part.
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, showTargets.windowFramebufferName);
  return true;
}

void setWindowFramebuffer(uint32_t framebuffer) {
  showTargets.windowFramebufferName = framebuffer;
}

uint32_t windowFramebuffer() {
  return showTargets.windowFramebufferName;
}

bool resolveTarget(const RenderTarget* target) {
  // A single-sampled target is drawn straight into its texture, so there is nothing to copy and
  // this counts as success.
  if (!target->resolveFramebuffer) return true;
  gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, target->drawFramebuffer);
  gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target->resolveFramebuffer);
  const GLint w = static_cast<GLint>(target->width);
  const GLint h = static_cast<GLint>(target->height);
  // Source and destination rectangles are equal because a multisampled blit may not scale. Only
  // colour is copied, not depth. Both bindings stay on the target's framebuffers, so the caller
  // must bind the next one before drawing.
  gl.BlitFramebufferEXT(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return true;
}

void clearTargetColor(const RenderTarget* target) {
  // The clears act on the framebuffer bound at the time; target only tells whether there is a
  // stencil to clear. Bind it before calling this or its two siblings below.
  clearStencilIfAny(target);
  glClear(GL_COLOR_BUFFER_BIT);
}

void clearTargetDepth(const RenderTarget* target) {
  clearStencilIfAny(target);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void clearTargetColorDepth(const RenderTarget* target) {
  clearStencilIfAny(target);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool generateTargetMipmaps(const RenderTarget* target) {
  glBindTexture(GL_TEXTURE_2D, target->colorTexture);
  // Levels are computed from the base level as it is now, so a multisampled target has to be
  // resolved first. The colour texture stays bound.
  gl.GenerateMipmapEXT(GL_TEXTURE_2D);
  return true;
}

void destroyTarget(RenderTarget* target) {
  // A shared renderbuffer belongs to someone else too, so only the name is dropped here and its
  // owner deletes it.
  if (target->stencilBuffer && !target->stencilShared)
    gl.DeleteRenderbuffersEXT(1, &target->stencilBuffer);
  if (target->depthBuffer && !target->depthShared)
    gl.DeleteRenderbuffersEXT(1, &target->depthBuffer);
  if (target->drawFramebuffer) gl.DeleteFramebuffersEXT(1, &target->drawFramebuffer);
  if (target->resolveFramebuffer) gl.DeleteFramebuffersEXT(1, &target->resolveFramebuffer);
  if (target->colorBuffer) gl.DeleteRenderbuffersEXT(1, &target->colorBuffer);
  target->colorTexture = 0;
  target->depthTexture = 0;
  // With the names zeroed, the tests above make a second call delete nothing. The RenderTarget
  // object itself is left for the caller to free, as discard does.
  target->stencilBuffer = 0;
  target->depthBuffer = 0;
  target->colorBuffer = 0;
  target->resolveFramebuffer = 0;
  target->drawFramebuffer = 0;
  target->stencilShared = 0;
  target->depthShared = 0;
}
