#pragma once
// The thin platform layer: the only code that includes platform headers implements this.
// One backend per platform (app/linux on SDL2, app/windows on Win32/WGL), chosen by the build.
#include <cstdint>

// High-resolution counter and its ticks per second.
int64_t platformCounter();
int64_t platformCounterFrequency();

// Writes text to the debugger output channel (standard error on Linux).
void debugOutput(const char* text);

// Modal boxes without an owner window.
bool platformAskYesNo(const char* text, const char* caption);
void platformMessageBox(const char* text, const char* caption);

// Opens the 640x480 presentation window with its GL context current, switching the display to
// 640x480x32 first when fullscreen is asked. On failure it has told the user and returns false
// with the exit code the program should end with.
bool platformCreateWindow(bool fullscreen, int* failureExitCode);
// Shows, raises and focuses the window; may deliver a first paint.
void platformShowWindow();
// Releases the context and window and restores the display mode and cursor.
void platformDestroyWindow();

// Fetches the WGL-style extension entry points for the current context and writes the
// "WGL_EXT_swap_control supported.\n" line to the debug channel.
void loadWglExtensions();
// One buffer swap per display refresh (interval 1), when the driver offers it.
void platformSetSwapInterval(int interval);
// Address of a GL entry point of the current context, or null.
void* platformGetGlProcAddress(const char* name);
void platformSwapBuffers();

// Handles at most one pending window event without blocking, calling the handlers below.
// Returns false once the quit message posted by platformPostQuit has been taken.
bool platformPumpOneEvent(int* exitCode);
// Queues the quit message that ends the main loop.
void platformPostQuit(int exitCode);

// Called by the backends on the events they translate (defined in app/, portable).
void onWindowPaint();
void onWindowResize(int width, int height);
void onQuitRequest();
