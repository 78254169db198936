#pragma once
// The thin platform layer: the only code that includes platform headers implements this.
// One backend per platform, chosen by the build: platform/linux on SDL2, platform/windows on
// Win32/WGL, platform/web on Emscripten (a WebGL 2 canvas in a page; the browser drives the frames).
// It knows nothing of the program above it: the window reaches the program only through the
// handlers of the description it was opened with.
#include <cstdint>

// High-resolution counter and its ticks per second (on the page: the page's show clock in
// microseconds, which holds while a page without music is hidden).
int64_t platformCounter();
int64_t platformCounterFrequency();

// Writes text to the debugger output channel (standard error on Linux, the console on the page).
void debugOutput(const char* text);

// Modal boxes without an owner window (on the page: the answer the page took before the start and a
// message in the page).
bool platformAskYesNo(const char* text, const char* caption);
void platformMessageBox(const char* text, const char* caption);

// How the window is to be opened, and whom it tells of its events. The handlers run on the main
// thread, from platformPumpOneEvent and from the calls that make the system send window
// messages (creation, showing); a null handler leaves its event unanswered.
struct WindowDescription {
  bool fullscreen;                        // switch the display to 640x480x32 first
  void (*paint)();                        // the window needs a picture now: compose and present one
  void (*resize)(int width, int height);  // the client area's new size, once a context exists
  void (*quitRequest)();                  // an Escape key-down (repeats too) or a close request
};

// Opens the 640x480 presentation window with its GL context current, as the description asks.
// On failure it has told the user and returns false with the exit code the program should end with.
bool platformCreateWindow(const WindowDescription& description, int* failureExitCode);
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

// Handles at most one pending window event without blocking, calling the description's handlers.
// Returns false once the quit message posted by platformPostQuit has been taken.
bool platformPumpOneEvent(int* exitCode);
// Queues the quit message that ends the main loop.
void platformPostQuit(int exitCode);
