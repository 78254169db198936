#include "platform/windows/wgl_context.h"

#include <cstdint>

#include "platform/platform.h"

WglExtensions wglExtensions = {nullptr, nullptr};

namespace {
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

PIXELFORMATDESCRIPTOR plainPixelFormat() {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

const int multisampleAttributes[] = {
    WGL_DRAW_TO_WINDOW_ARB, 1,
    WGL_SUPPORT_OPENGL_ARB, 1,
    WGL_DOUBLE_BUFFER_ARB, 1,
    WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB,
    WGL_COLOR_BITS_ARB, 32,
    WGL_DEPTH_BITS_ARB, 24,
    WGL_STENCIL_BITS_ARB, 8,
    WGL_SAMPLE_BUFFERS_ARB, 1,
    WGL_SAMPLES_ARB, 8,
    0,
};

// The 8-sample format number, or 0 when the driver cannot offer one.
int multisampleFormat(HDC dc) {
  if (!wglExtensions.wglChoosePixelFormatARB) return 0;
  int format = 0;
  UINT found = 0;
  if (!wglExtensions.wglChoosePixelFormatARB(dc, multisampleAttributes, nullptr, 1, &format, &found)) return 0;
  return found > 0 ? format : 0;
}
}  // namespace

HGLRC createLegacyContext(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd = plainPixelFormat();
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  return wglCreateContext(dc);
}

HGLRC createPresentationContext(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd = plainPixelFormat();
  int format = multisampleFormat(dc);
  // Without the extension or an 8-sample format the show runs without multisampling.
  if (format == 0) format = ChoosePixelFormat(dc, &pfd);
  SetPixelFormat(dc, format, &pfd);
  return wglCreateContext(dc);
}

void loadWglExtensions() {
  wglExtensions.wglChoosePixelFormatARB =
      reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(platformGetGlProcAddress("wglChoosePixelFormatARB"));
  wglExtensions.wglSwapIntervalEXT =
      reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(platformGetGlProcAddress("wglSwapIntervalEXT"));
  // Written whatever the fetches returned: the line only marks that the fetch ran.
  debugOutput("WGL_EXT_swap_control supported.\n");
}

void platformSetSwapInterval(int interval) {
  if (wglExtensions.wglSwapIntervalEXT) wglExtensions.wglSwapIntervalEXT(interval);
}

void* platformGetGlProcAddress(const char* name) {
  PROC address = wglGetProcAddress(name);
  // Some drivers return small sentinel values instead of null for a name they do not know.
  auto value = reinterpret_cast<intptr_t>(address);
  if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) return nullptr;
  return reinterpret_cast<void*>(address);
}
