#pragma once
// Rendering-context creation through a temporary window: a plain pixel format first, then the
// multisampled format chosen through the WGL extension once its entry point can be fetched.
#include "platform/windows/win32_shell.h"

#include <GL/gl.h>
#include <GL/wglext.h>

struct WglExtensions {
  PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB;  // null when the driver lacks it
  PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT;            // null when the driver lacks it
};
extern WglExtensions wglExtensions;

// Puts the plain double-buffered RGBA format on dc and returns a context for it.
HGLRC createLegacyContext(HDC dc);
// Puts the 8-sample format on dc (the plain one when the driver offers none) and returns a context.
HGLRC createPresentationContext(HDC dc);
