// Windows test program for the Win32/WGL backend, run under Wine by wine_run.sh in a virtual
// desktop that accepts 640x480. One scenario per run, named by the argument; it prints each check
// and returns 0 when all hold.
//   context            windowed creation: class, styles, client area, the 8-sample context (or the
//                      plain one where the driver has none), the swap interval, and the window
//                      procedure's message table
//   no-multisample     the multisample pixel-format function is missing: the plain format is used
//   refused-window     the temporary window is refused after the fullscreen switch: the desktop's
//                      mode and the cursor are back before the error box shows
//   failed-graphics    graphics start-up fails after the fullscreen switch: the same for its box
//   hold               waits without a window until killed, keeping a virtual desktop alive
#include <cstdio>
#include <cstring>

#include "gfx/graphics_startup.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "platform/windows/wgl_context.h"
#include "platform/windows/win32_shell.h"

namespace {
int failures = 0;
void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

// What the window procedure handed on to the handlers of the window's description.
struct HandlerCalls {
  int paints;
  int resizes;
  int width, height;  // of the latest resize
  int quitRequests;
};
HandlerCalls handlerCalls = {};
void countPaint() { ++handlerCalls.paints; }
void countResize(int width, int height) {
  ++handlerCalls.resizes;
  handlerCalls.width = width;
  handlerCalls.height = height;
}
void countQuitRequest() { ++handlerCalls.quitRequests; }

WindowDescription probeWindow(bool fullscreen) { return {fullscreen, countPaint, countResize, countQuitRequest}; }

DWORD displayWidth() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
  return mode.dmPelsWidth;
}

// ShowCursor returns the display count after its change; undo it at once.
int cursorCount() {
  int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

bool isDemoWindowCreation(int code, LPARAM lParam) {
  if (code != HCBT_CREATEWND) return false;
  const char* className = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->lpszClass;
  return !IS_INTRESOURCE(className) && std::strcmp(className, "WindowClass") == 0;
}

BOOL CALLBACK countDemoWindow(HWND window, LPARAM counter) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "WindowClass") == 0) ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

int countDemoWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), countDemoWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

int pixelFormatAttribute(int attribute) {
  auto get = reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(
      platformGetGlProcAddress("wglGetPixelFormatAttribivARB"));
  int value = -1;
  if (get) get(win32Shell.presentationDc, GetPixelFormat(win32Shell.presentationDc), 0, 1, &attribute, &value);
  return value;
}

// --- context ---------------------------------------------------------------------------------
int scenarioContext() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  check(frameClock.frequency == frequency.QuadPart, "the counter frequency was read before the entry function");
  int exitCode = -1;
  check(platformCreateWindow(probeWindow(false), &exitCode), "window creation succeeds");
  HWND window = win32Shell.presentationWindow;
  check(window != nullptr && win32Shell.presentationDc != nullptr, "presentation window and device context");
  check(countDemoWindows() == 1, "the temporary window is gone");
  check(win32Shell.renderContext != nullptr && wglGetCurrentContext() == win32Shell.renderContext,
        "the final context is current");
  check(wglExtensions.wglChoosePixelFormatARB != nullptr && wglExtensions.wglSwapIntervalEXT != nullptr,
        "both extension entry points fetched");

  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  check(std::strcmp(className, "WindowClass") == 0, "class \"WindowClass\"");
  check(GetClassLongA(window, GCL_STYLE) == (CS_OWNDC | CS_HREDRAW | CS_VREDRAW), "class style");
  char caption[64] = {};
  GetWindowTextA(window, caption, sizeof caption);
  check(std::strcmp(caption, "Orvandel Skyline? - TALVERa") == 0, "caption");
  LONG style = GetWindowLongA(window, GWL_STYLE);
  check((style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) == (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
        "windowed style has caption, system menu and minimize box");
  check((style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP)) == 0, "no sizing border, maximize box or pop-up");
  check(GetWindowLongA(window, GWL_EXSTYLE) == 0 || GetWindowLongA(window, GWL_EXSTYLE) == WS_EX_WINDOWEDGE,
        "no extended style asked");
  check(!IsWindowVisible(window), "not visible before it is shown");
  RECT client = {};
  GetClientRect(window, &client);
  check(client.right - client.left == 640 && client.bottom - client.top == 480, "client area 640x480");

  // Where the driver has no 8-sample format (Mesa on a virtual X display offers 4 at most), the
  // plain format without multisampling is the chosen fallback.
  const int eightSamples[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 1,
                              WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB, WGL_COLOR_BITS_ARB, 32, WGL_DEPTH_BITS_ARB, 24,
                              WGL_STENCIL_BITS_ARB, 8, WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, 8, 0};
  int format = 0;
  UINT found = 0;
  bool offered = wglExtensions.wglChoosePixelFormatARB(win32Shell.presentationDc, eightSamples, nullptr, 1, &format,
                                                       &found) && found > 0;
  std::printf("the driver %s an 8-sample format\n", offered ? "offers" : "does not offer");
  if (offered) {
    check(GetPixelFormat(win32Shell.presentationDc) == format, "the 8-sample format is the window's");
    check(pixelFormatAttribute(WGL_SAMPLES_ARB) == 8, "8 samples per pixel");
  } else {
    check(pixelFormatAttribute(WGL_SAMPLE_BUFFERS_ARB) == 0, "the plain format without multisampling");
  }
  check(pixelFormatAttribute(WGL_COLOR_BITS_ARB) >= 24, "colour bits");
  check(pixelFormatAttribute(WGL_DEPTH_BITS_ARB) == 24, "24 depth bits");
  check(pixelFormatAttribute(WGL_STENCIL_BITS_ARB) == 8, "8 stencil bits");
  check(pixelFormatAttribute(WGL_DOUBLE_BUFFER_ARB) == 1, "double-buffered");

  platformSetSwapInterval(1);
  auto getInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(platformGetGlProcAddress("wglGetSwapIntervalEXT"));
  check(getInterval && getInterval() == 1, "swap interval 1");
  check(platformGetGlProcAddress("glCreateProgram") != nullptr, "GL 2.0 entry points through the backend");
  check(platformGetGlProcAddress("glNoSuchFunctionAnywhere") == nullptr, "unknown entry point is null");

  // The window procedure's table.
  handlerCalls = HandlerCalls{};
  check(SendMessageA(window, WM_ERASEBKGND, 0, 0) == 1, "WM_ERASEBKGND returns 1");
  check(SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0) == 0, "WM_ACTIVATE returns 0");
  check(SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)) == 0, "WM_MOUSEMOVE returns 0");
  check(SendMessageA(window, WM_KEYDOWN, 'A', 0) == 0, "other keys return 0");
  check(handlerCalls.paints == 0 && handlerCalls.resizes == 0 && handlerCalls.quitRequests == 0,
        "erasing, activation, mouse moves and other keys reach no handler");
  check(SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0) == 0 && handlerCalls.quitRequests == 1,
        "Escape requests the quit");
  check(SendMessageA(window, WM_CLOSE, 0, 0) == 0 && handlerCalls.quitRequests == 2, "a close requests the quit");
  check(IsWindow(window), "a close destroys nothing");
  check(SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)) == 0 && handlerCalls.resizes == 1 &&
            handlerCalls.width == 320 && handlerCalls.height == 200,
        "a resize hands on the client area's size");
  check(SendMessageA(window, WM_PAINT, 0, 0) == 0 && handlerCalls.paints == 1, "a paint asks for a frame");

  // The pump hands on the quit message's code.
  MSG pending;
  while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
  platformPostQuit(7);
  int code = -1;
  bool going = true;
  for (int i = 0; i < 100 && going; ++i) going = platformPumpOneEvent(&code);
  check(!going && code == 7, "the quit message ends the pump with its code");

  platformDestroyWindow();
  check(!IsWindow(window) && wglGetCurrentContext() == nullptr, "teardown releases context and window");
  return failures;
}

// --- no-multisample ----------------------------------------------------------------------------
// Runs inside CreateWindowExA of the presentation window, after the extension fetch.
LRESULT CALLBACK dropMultisampleFunction(int code, WPARAM wParam, LPARAM lParam) {
  static int demoWindows = 0;
  if (isDemoWindowCreation(code, lParam) && ++demoWindows == 2) wglExtensions.wglChoosePixelFormatARB = nullptr;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int scenarioNoMultisample() {
  SetWindowsHookExA(WH_CBT, dropMultisampleFunction, nullptr, GetCurrentThreadId());
  int exitCode = -1;
  check(platformCreateWindow(probeWindow(false), &exitCode), "window creation succeeds");
  check(wglExtensions.wglChoosePixelFormatARB == nullptr, "the multisample function was missing");
  check(win32Shell.renderContext != nullptr && wglGetCurrentContext() == win32Shell.renderContext,
        "a context is current");
  PIXELFORMATDESCRIPTOR pfd = {};
  DescribePixelFormat(win32Shell.presentationDc, GetPixelFormat(win32Shell.presentationDc), sizeof pfd, &pfd);
  check((pfd.dwFlags & PFD_DOUBLEBUFFER) && pfd.cDepthBits == 24 && pfd.cStencilBits == 8, "the plain format");
  check(pixelFormatAttribute(WGL_SAMPLE_BUFFERS_ARB) == 0, "no multisampling");
  platformDestroyWindow();
  return failures;
}

// --- error boxes over a switched display ---------------------------------------------------------
// What the user sees while an error box is up: noted inside the box's modal loop.
struct ErrorBoxSeen {
  bool seen;
  char text[160];
  DWORD displayWidth;
  int cursorCount;
};
ErrorBoxSeen errorBox = {};

// Runs inside the error box's modal loop: notes the state the user sees, then presses OK.
void CALLBACK answerErrorBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowA("#32770", "Error");
  if (!box || errorBox.seen) return;
  errorBox.seen = true;
  GetDlgItemTextA(box, 0xFFFF, errorBox.text, sizeof errorBox.text);  // the box's static text
  errorBox.displayWidth = displayWidth();
  errorBox.cursorCount = cursorCount();
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// The desktop as it was before the program switched the display.
struct Desktop {
  DWORD width;
  int cursorCount;
};

Desktop noteDesktop() {
  Desktop desktop = {displayWidth(), cursorCount()};
  check(desktop.width != 640, "the desktop starts in another mode than 640x480");
  SetTimer(nullptr, 0, 100, answerErrorBox);
  return desktop;
}

void checkDesktopBackForTheBox(const Desktop& desktop) {
  std::printf("desktop width %lu, during the box %lu, after %lu\n", desktop.width, errorBox.displayWidth,
              displayWidth());
  check(errorBox.seen, "an error box showed");
  check(errorBox.displayWidth == desktop.width, "the desktop mode is back while the box shows");
  check(errorBox.cursorCount == desktop.cursorCount, "the cursor is shown again while the box shows");
  check(displayWidth() == desktop.width, "the desktop mode stays restored");
  check(cursorCount() == desktop.cursorCount, "the cursor stays shown, and was shown once");
}

// --- refused-window ----------------------------------------------------------------------------
struct RefusedWindowProbe {
  int refusals;
  DWORD widthWhenRefused;  // display width when the demo's window was refused
};
RefusedWindowProbe refused = {};

LRESULT CALLBACK refuseDemoWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (isDemoWindowCreation(code, lParam)) {
    ++refused.refusals;
    refused.widthWhenRefused = displayWidth();
    return 1;  // CreateWindowExA returns null
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int scenarioRefusedWindow() {
  const Desktop desktop = noteDesktop();
  SetWindowsHookExA(WH_CBT, refuseDemoWindows, nullptr, GetCurrentThreadId());

  int exitCode = -1;
  bool created = platformCreateWindow(probeWindow(true), &exitCode);
  check(!created && exitCode == 0, "window creation fails with exit code 0");
  check(refused.refusals == 1, "only the temporary window was tried");
  check(refused.widthWhenRefused == 640, "the display was at 640x480 when the window was refused");
  check(std::strcmp(errorBox.text, "Call to CreateWindow failed!") == 0, "the window error's text");
  checkDesktopBackForTheBox(desktop);
  return failures;
}

// --- failed-graphics ---------------------------------------------------------------------------
int scenarioFailedGraphics() {
  const Desktop desktop = noteDesktop();
  int exitCode = -1;
  check(platformCreateWindow(probeWindow(true), &exitCode), "window creation succeeds");
  check(displayWidth() == 640, "the display is at 640x480");
  // Without a current context no texture can be made, so graphics start-up stops at the first
  // image with its fault box, as it would on a driver that fails there.
  wglMakeCurrent(nullptr, nullptr);
  check(!startGraphics(), "graphics start-up fails");
  std::printf("the box said: %s\n", errorBox.text);
  check(std::strncmp(errorBox.text, "The embedded image", 18) == 0, "the graphics fault's box");
  platformDestroyWindow();
  checkDesktopBackForTheBox(desktop);
  return failures;
}
}  // namespace

int main(int argc, char** argv) {
  win32Shell.instance = GetModuleHandleA(nullptr);
  const char* scenario = argc > 1 ? argv[1] : "";
  int result = 1;
  if (std::strcmp(scenario, "context") == 0) result = scenarioContext();
  else if (std::strcmp(scenario, "no-multisample") == 0) result = scenarioNoMultisample();
  else if (std::strcmp(scenario, "refused-window") == 0) result = scenarioRefusedWindow();
  else if (std::strcmp(scenario, "failed-graphics") == 0) result = scenarioFailedGraphics();
  else if (std::strcmp(scenario, "hold") == 0) Sleep(INFINITE);
  else std::printf("FAIL: unknown scenario '%s'\n", scenario);
  return result == 0 ? 0 : 1;
}
