// The program's window and GL context on Win32 and WGL.
//
// Full screen is a temporary display-mode change to w x h at 32 bits per
// pixel (CDS_FULLSCREEN: the system restores the desktop's mode when the
// process ends, however it ends). A refused change asks whether to run in a
// window instead. The window class owns its device context, which the GL
// context and the buffer swap use for the whole run.
#include "platform/gl_window.h"

#include <windows.h>

#include <cstdio>

#include "platform/message_box.h"

namespace {

// Creates one window with its GL context, swaps and measures it, and tears it down, with all
// handles in one file-wide record. Creation runs from window class to display mode, window, pixel
// format and context, each step relying on those before it. Most failing steps record a message
// and run the full teardown, which copes with a half-built state. Closing the window only posts a
// quit message; the window itself lives until the teardown is called.
const char kClassName[] = "OpenGL";

const char kRefusedQuestion[] =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode "
    "Instead?";

struct GlWindow {
  bool fullscreen = false;  // the display mode was switched
  bool classRegistered = false;
  HWND window = nullptr;
  HINSTANCE instance = nullptr;
  HDC deviceContext = nullptr;
  HGLRC glContext = nullptr;
  PIXELFORMATDESCRIPTOR pixelFormat = {};
};

GlWindow state;

// Why the last createGlWindow failed, kept past the teardown that follows.
char lastError[512];

// GetLastError is read before the teardown, whose own system calls could overwrite it.
bool failWith(const char* step) {
  std::snprintf(lastError, sizeof lastError, "%s (system error %lu)", step,
                static_cast<unsigned long>(GetLastError()));
  killGlWindow();
  return false;
}

// Returning 0 for WM_CLOSE keeps it from DefWindowProcA, which would destroy the window while the
// GL context still uses it.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerWindowClass() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = state.instance;
  windowClass.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  state.classRegistered = RegisterClassA(&windowClass) != 0;
  return state.classRegistered;
}

// Only the members named in dmFields count, so the refresh rate is left to the system.
bool enterFullscreenMode(int width, int height) {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = 32;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// These are wishes, not guarantees: ChoosePixelFormat picks the closest format the device has, so
// the depth or stencil bits obtained may differ.
void describePixelFormat() {
  PIXELFORMATDESCRIPTOR& pfd = state.pixelFormat;
  pfd = PIXELFORMATDESCRIPTOR();
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 32;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
}

// The pixel format has to be set before wglCreateContext, which builds the context for that
// format. On false the teardown has already run.
bool createContext() {
  describePixelFormat();
  state.deviceContext = GetDC(state.window);
  if (!state.deviceContext) return failWith("no device context");
  const int format = ChoosePixelFormat(state.deviceContext, &state.pixelFormat);
  if (format == 0) return failWith("no matching pixel format");
  if (!SetPixelFormat(state.deviceContext, format, &state.pixelFormat))
    return failWith("the pixel format cannot be set");
  state.glContext = wglCreateContext(state.deviceContext);
  if (!state.glContext) return failWith("no GL context");
  if (!wglMakeCurrent(state.deviceContext, state.glContext))
    return failWith("the GL context cannot be made current");
  return true;
}

}  // namespace

bool createGlWindow(const char* caption, int width, int height, bool fullscreen, bool shown) {
  lastError[0] = 0;
  state.fullscreen = fullscreen;
  state.instance = GetModuleHandleA(nullptr);
  if (!state.classRegistered && !registerWindowClass()) return failWith("no window class");
  if (state.fullscreen && !enterFullscreenMode(width, height)) {
    // Cleared so that the code below picks the windowed style and the teardown does not reset a
    // mode that never changed.
    state.fullscreen = false;
    if (!askYesNo("Tessik GL", kRefusedQuestion)) {
      std::snprintf(lastError, sizeof lastError,
                    "the full-screen mode was refused and windowed mode declined");
      // Skips failWith, which would replace this message with a system error. The window class
      // stays registered, and a later call reuses it.
      return false;
    }
  }
  DWORD exStyle = WS_EX_APPWINDOW;
  DWORD style = WS_POPUP;
  if (state.fullscreen) {
    ShowCursor(FALSE);
  } else {
    exStyle |= WS_EX_WINDOWEDGE;
    style = WS_OVERLAPPEDWINDOW;
  }
  RECT rect = {0, 0, width, height};
  // Grows the rectangle so that the client area, not the outer frame, measures width by height.
  // With a frame of 8 pixels on each side, a width of 800 becomes -8 to 808, so the window is
  // created 816 wide.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  // Clipping siblings and children is what a window needs for OpenGL to draw in it properly.
  style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  state.window = CreateWindowExA(exStyle, kClassName, caption, style, 0, 0, rect.right - rect.left,
                                 rect.bottom - rect.top, nullptr, nullptr, state.instance, nullptr);
  if (!state.window) return failWith("no window");
  if (!createContext()) return false;
  // A window that is not shown still has a current GL context.
  if (shown) {
    ShowWindow(state.window, SW_SHOW);
    SetForegroundWindow(state.window);
    SetFocus(state.window);
  }
  return true;
}

// Reports a failure through the same text as createGlWindow, so glWindowError() serves both.
bool desktopSize(int* width, int* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
  if (*width > 0 && *height > 0) return true;
  std::snprintf(lastError, sizeof lastError, "the desktop's size is unknown");
  return false;
}

// Undoes creation in reverse: the context is released from the thread before it is deleted, the
// device context goes back while its window exists, and the class is unregistered once no window
// uses it.
void killGlWindow() {
  if (state.fullscreen) {
    // A null mode returns to the display settings stored in the registry.
    ChangeDisplaySettingsA(nullptr, 0);
    ShowCursor(TRUE);
  }
  state.fullscreen = false;
  wglMakeCurrent(nullptr, nullptr);
  if (state.glContext) wglDeleteContext(state.glContext);
  state.glContext = nullptr;
  if (state.deviceContext) ReleaseDC(state.window, state.deviceContext);
  state.deviceContext = nullptr;
  if (state.window) DestroyWindow(state.window);
  state.window = nullptr;
  if (state.classRegistered) UnregisterClassA(kClassName, state.instance);
  state.classRegistered = false;
}

const char* glWindowError() {
  return lastError;
}

void swapGlWindow() {
  if (state.deviceContext) SwapBuffers(state.deviceContext);
}

// Gives the client area without the frame, or 0 by 0 when there is no window.
void glWindowSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  RECT client;
  if (!state.window || !GetClientRect(state.window, &client)) return;
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

// False before creation and after the teardown, and also when a refused mode change ended in a
// window.
bool glWindowIsFullscreen() {
  return state.window && state.fullscreen;
}
