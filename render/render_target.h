// Off-screen render targets on EXT framebuffer objects.
//
// Three kinds: multisampled (4x colour and depth renderbuffers, resolved by a
// blit into a mipmapped colour texture), floating-point (RGBA32F texture with
// a depth renderbuffer) and depth-only (a depth texture, the shadow map).
// Created at start-up, main thread only. The creators print "FBO ERROR : %d"
// for an incomplete framebuffer and return null.
#pragma once

#include <cstdint>

struct RenderTarget {
  uint32_t width = 0;          // pixels
  uint32_t height = 0;         // pixels
  uint32_t colorTexture = 0;   // the shadow map's depth texture for the depth-only kind
  uint32_t depthTexture = 0;   // resolve framebuffer's depth (multisampled kind), never filled
  uint32_t stencilBuffer = 0;  // no target has one
  uint32_t depthBuffer = 0;
  uint32_t colorBuffer = 0;         // multisampled colour renderbuffer
  uint32_t resolveFramebuffer = 0;  // non-zero only for the multisampled kind
  uint32_t drawFramebuffer = 0;     // where rendering goes
  uint8_t stencilShared = 0;        // 1 = stencilBuffer belongs to another target
  uint8_t depthShared = 0;          // 1 = depthBuffer belongs to another target
};

// The multisampled kind insists on exactly this many samples.
constexpr int kTargetSamples = 4;

// Leaves the texture bound to GL_TEXTURE_2D.
bool createTexture2D(uint16_t width, uint16_t height, uint32_t internalFormat, bool filtered,
                     uint32_t* texture, bool borderClamp);

RenderTarget* createFloatTarget(uint16_t width, uint16_t height, bool filtered, bool borderClamp);
// 8-bit RGBA texture with a depth renderbuffer: stands in for the window
// when the composed image is read back (setWindowFramebuffer).
RenderTarget* createColorTarget(uint16_t width, uint16_t height);
RenderTarget* createMultisampleTarget(uint16_t width, uint16_t height);
// 8-bit RGBA texture with its mip levels, filtered, and a depth
// renderbuffer: the bloom's source at picture sizes other than 800 x 450.
RenderTarget* createBloomTarget(uint16_t width, uint16_t height);
RenderTarget* createShadowTarget(uint16_t width, uint16_t height);

// Status of the bound framebuffer; prints it when incomplete.
bool checkFramebuffer();

bool bindTarget(const RenderTarget* target);
// Binds the window framebuffer again.
bool unbindTarget(const RenderTarget* target);

// What the frame treats as the window: 0 (the window itself) unless an
// offline render composes into a target of its own, so that a covered or
// hidden window cannot spoil the image it reads back.
void setWindowFramebuffer(uint32_t framebuffer);
uint32_t windowFramebuffer();
// Multisampled kind only: blits the colour samples into colorTexture and
// leaves the read/draw framebuffers bound for the caller's unbindTarget.
bool resolveTarget(const RenderTarget* target);

// These clear whatever framebuffer is bound.
void clearTargetColor(const RenderTarget* target);
void clearTargetDepth(const RenderTarget* target);
void clearTargetColorDepth(const RenderTarget* target);

bool generateTargetMipmaps(const RenderTarget* target);

// Releases the framebuffers and renderbuffers and zeroes the names; the
// textures stay alive until the process ends. The caller frees the record.
void destroyTarget(RenderTarget* target);

// The targets of the show, created at start-up, and the window's own
// framebuffer (windowFramebuffer()): the module's one record.
struct ShowTargets {
  RenderTarget* mainTarget = nullptr;      // 4x multisampled, resolved for composition
  RenderTarget* velocityTarget = nullptr;  // velocity in red/green, eye distance in blue
  RenderTarget* shadowTarget = nullptr;    // 2048 x 2048 depth, larger for larger pictures
  RenderTarget* bloomTarget = nullptr;     // 800 x 450; only for other picture sizes
  uint32_t windowFramebufferName = 0;
};
extern ShowTargets showTargets;
