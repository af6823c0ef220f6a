// The program's window and GL context on SDL2.
//
// Full screen is a real display-mode change (SDL_WINDOW_FULLSCREEN with an
// explicit mode). SDL may report success while the mode stays as it was, so
// the drawable size is checked: anything but the asked size is a refusal.
#include "platform/gl_window.h"

#include <SDL.h>

#include "platform/message_box.h"

namespace {

struct GlWindow {
  bool fullscreen = false;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
};

GlWindow state;

// Why the last createGlWindow failed, kept past the teardown that follows a
// failure (which may itself set SDL's error).
char lastError[512];

// The video driver is named: when X cannot be reached SDL quietly starts
// another one, whose complaint alone would mislead.
bool failWith(const char* reason) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver) {
    SDL_snprintf(lastError, sizeof lastError, "%s (video driver %s)", reason, driver);
  } else {
    SDL_strlcpy(lastError, reason, sizeof lastError);
  }
  killGlWindow();
  return false;
}

bool failWithSdlError(const char* step) {
  char reason[sizeof lastError];
  const char* sdl = SDL_GetError();
  SDL_snprintf(reason, sizeof reason, "%s: %s", step, sdl && *sdl ? sdl : "no reason given");
  return failWith(reason);
}

const char kRefusedQuestion[] =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode "
    "Instead?";

void requestContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Switches the window to a w x h, 32-bit display mode; false when the mode
// could not be had exactly.
bool enterFullscreenMode(int width, int height) {
  SDL_DisplayMode wanted = {};
  wanted.format = SDL_PIXELFORMAT_RGB888;
  wanted.w = width;
  wanted.h = height;
  SDL_DisplayMode closest;
  int display = SDL_GetWindowDisplayIndex(state.window);
  if (display < 0 || !SDL_GetClosestDisplayMode(display, &wanted, &closest)) return false;
  if (closest.w != width || closest.h != height) return false;
  if (SDL_SetWindowDisplayMode(state.window, &closest) != 0) return false;
  if (SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN) != 0) return false;
  // Let the window system apply the change before its result is judged.
  SDL_PumpEvents();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(state.window, &w, &h);
  return w == width && h == height;
}

void leaveFullscreenMode() {
  if (state.window) SDL_SetWindowFullscreen(state.window, 0);
  SDL_ShowCursor(SDL_ENABLE);
}

bool createContext() {
  state.glContext = SDL_GL_CreateContext(state.window);
  if (!state.glContext) return failWithSdlError("no GL context");
  if (SDL_GL_MakeCurrent(state.window, state.glContext) != 0) {
    return failWithSdlError("the GL context cannot be made current");
  }
  int depth = 0, stencil = 0, doubleBuffer = 0;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
  if (depth >= 24 && stencil >= 8 && doubleBuffer) return true;
  char reason[sizeof lastError];
  SDL_snprintf(reason, sizeof reason,
               "the GL context has depth %d, stencil %d, double buffer %d (needs 24, 8, 1)", depth,
               stencil, doubleBuffer);
  return failWith(reason);
}

// An X server busy with other clients refuses a connection now and then (its
// listen queue is short: the connect fails with EAGAIN or a reset), and SDL
// then quietly starts a driver without windows. While a display is named and
// no driver was asked for, X is given a second or so more.
bool hasWindowSystem(const char* driver) {
  return driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "wayland") == 0);
}

bool startVideo() {
  const char* display = SDL_getenv("DISPLAY");
  const bool retry = display && *display && !SDL_getenv("SDL_VIDEODRIVER");
  constexpr int kAttempts = 20;
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!retry || attempt == kAttempts || hasWindowSystem(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(20 + 5 * attempt);
  }
}

bool haveVideo() {
  if (state.videoStarted) return true;
  if (!startVideo()) return failWithSdlError("no video");
  state.videoStarted = true;
  return true;
}

}  // namespace

bool desktopSize(int* width, int* height) {
  lastError[0] = 0;
  if (!haveVideo()) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return failWithSdlError("no desktop mode");
  *width = mode.w;
  *height = mode.h;
  return true;
}

bool createGlWindow(const char* caption, int width, int height, bool fullscreen, bool shown) {
  state.fullscreen = fullscreen;
  lastError[0] = 0;
  if (!haveVideo()) return false;
  requestContextAttributes();
  // The window starts hidden at (0, 0) so a refused mode never flashes a frame.
  state.window =
      SDL_CreateWindow(caption, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!state.window) return failWithSdlError("no window");
  if (state.fullscreen) {
    SDL_ShowWindow(state.window);
    if (enterFullscreenMode(width, height)) {
      SDL_ShowCursor(SDL_DISABLE);
    } else {
      leaveFullscreenMode();
      SDL_HideWindow(state.window);
      if (!askYesNo("Tessik GL", kRefusedQuestion)) {
        return failWith("the full-screen mode was refused and windowed mode declined");
      }
      state.fullscreen = false;
      SDL_SetWindowSize(state.window, width, height);
      SDL_SetWindowPosition(state.window, 0, 0);
    }
  }
  if (!createContext()) return false;
  if (shown) {
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
  }
  return true;
}

void killGlWindow() {
  if (state.fullscreen) leaveFullscreenMode();
  state.fullscreen = false;
  if (state.window) SDL_GL_MakeCurrent(state.window, nullptr);
  if (state.glContext) SDL_GL_DeleteContext(state.glContext);
  state.glContext = nullptr;
  if (state.window) SDL_DestroyWindow(state.window);
  state.window = nullptr;
  if (state.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  state.videoStarted = false;
}

const char* glWindowError() {
  return lastError;
}

void swapGlWindow() {
  if (state.window) SDL_GL_SwapWindow(state.window);
}

void glWindowSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (state.window) SDL_GL_GetDrawableSize(state.window, width, height);
}

bool glWindowIsFullscreen() {
  return state.window && state.fullscreen;
}
