#pragma once
// The Windows backend's process-wide record: what the entry function hands on to the window code,
// the window and context that live for the whole run, and the handlers the window reports to.
// Included only by the Windows backend, its probe and the Windows entry function.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/platform.h"

struct Win32Shell {
  HINSTANCE instance;         // from GetModuleHandleA, not the entry function's argument
  int showCommand;            // the entry function's show command, for ShowWindow
  bool fullscreen;            // the user's answer, cleared when the display mode cannot be set
  HGLRC renderContext;        // the current context; zero until the first one exists
  HWND presentationWindow;
  HDC presentationDc;
  WindowDescription description;  // as platformCreateWindow was given it
};
extern Win32Shell win32Shell;

// The window procedure of both windows: paint, resize, Escape and close; nothing else is read.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
