// The Windows backend of the platform layer: window class, the two-window context sequence,
// display-mode change, message boxes, the message pump and the window procedure.
#include "platform/platform.h"
#include "platform/windows/wgl_context.h"
#include "platform/windows/win32_shell.h"

Win32Shell win32Shell = {nullptr, SW_SHOWDEFAULT, false, nullptr, nullptr, nullptr, {}};

namespace {
constexpr const char* windowClassName = "WindowClass";
constexpr const char* windowCaption = "Orvandel Skyline? - TALVERa";
constexpr int clientWidth = 640;
constexpr int clientHeight = 480;
constexpr DWORD fullscreenStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD windowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

static_assert(sizeof(WNDCLASSEXA) == 48);
static_assert(sizeof(DEVMODEA) == 156);

bool registerWindowClass() {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = win32Shell.instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = windowClassName;
  windowClass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
  return RegisterClassExA(&windowClass) != 0;
}

bool switchDisplayTo640x480() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = clientWidth;
  mode.dmPelsHeight = clientHeight;
  mode.dmBitsPerPel = 32;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// Back to the desktop's registry mode with the cursor shown again; only after a fullscreen switch.
void restoreDisplay() {
  if (!win32Shell.fullscreen) return;
  ChangeDisplaySettingsA(nullptr, 0);
  ShowCursor(TRUE);
  win32Shell.fullscreen = false;
}

HWND createDemoWindow(DWORD style, int width, int height) {
  return CreateWindowExA(0, windowClassName, windowCaption, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                         nullptr, nullptr, win32Shell.instance, nullptr);
}

void discardTemporaryWindow(HWND window, HDC dc, HGLRC legacyContext) {
  wglMakeCurrent(nullptr, nullptr);
  if (legacyContext) wglDeleteContext(legacyContext);
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

bool failWindowCreation() {
  platformMessageBox("Call to CreateWindow failed!", "Error");
  return false;
}
}  // namespace

int64_t platformCounter() {
  LARGE_INTEGER value;
  QueryPerformanceCounter(&value);
  return value.QuadPart;
}

int64_t platformCounterFrequency() {
  LARGE_INTEGER value;
  QueryPerformanceFrequency(&value);
  return value.QuadPart;
}

void debugOutput(const char* text) { OutputDebugStringA(text); }

bool platformAskYesNo(const char* text, const char* caption) {
  return MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void platformMessageBox(const char* text, const char* caption) {
  // A box at 640x480 with the cursor hidden can hardly be read or answered. Every box shown after
  // the switch ends the program (window creation, graphics start-up), so the desktop's mode and
  // cursor come back first; the teardown after it then has nothing left to restore.
  restoreDisplay();
  MessageBoxA(nullptr, text, caption, MB_OK);
}

bool platformCreateWindow(const WindowDescription& description, int* failureExitCode) {
  *failureExitCode = 0;  // start-up failures end the program quietly after their box
  win32Shell.description = description;
  win32Shell.fullscreen = description.fullscreen;
  if (!registerWindowClass()) {
    platformMessageBox("Call to RegisterClassEx failed!", "Error");
    return false;
  }
  if (win32Shell.fullscreen && !switchDisplayTo640x480()) {
    win32Shell.fullscreen = false;
    platformMessageBox("Fullscreen error", "Error");
  }
  DWORD style = windowedStyle;
  if (win32Shell.fullscreen) {
    style = fullscreenStyle;
    ShowCursor(FALSE);
  }
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;

  // A context on a temporary window is needed before the multisampled format can be chosen, and a
  // window's pixel format cannot change once set.
  HWND temporaryWindow = createDemoWindow(style, width, height);
  if (!temporaryWindow) return failWindowCreation();
  HDC temporaryDc = GetDC(temporaryWindow);
  HGLRC legacyContext = createLegacyContext(temporaryDc);
  win32Shell.renderContext = legacyContext;
  wglMakeCurrent(temporaryDc, legacyContext);
  loadWglExtensions();

  win32Shell.presentationWindow = createDemoWindow(style, width, height);
  if (!win32Shell.presentationWindow) {
    discardTemporaryWindow(temporaryWindow, temporaryDc, legacyContext);
    win32Shell.renderContext = nullptr;
    return failWindowCreation();
  }
  win32Shell.presentationDc = GetDC(win32Shell.presentationWindow);
  HGLRC finalContext = createPresentationContext(win32Shell.presentationDc);

  discardTemporaryWindow(temporaryWindow, temporaryDc, legacyContext);
  win32Shell.renderContext = finalContext;
  if (!finalContext) {
    // Nothing could be drawn: end as a failed window creation instead of running blind.
    platformDestroyWindow();
    platformMessageBox("Call to CreateWindow failed!", "Error");
    return false;
  }
  wglMakeCurrent(win32Shell.presentationDc, finalContext);
  return true;
}

void platformShowWindow() {
  HWND window = win32Shell.presentationWindow;
  SetForegroundWindow(window);
  SetFocus(window);
  ShowWindow(window, win32Shell.showCommand);
  UpdateWindow(window);
}

void platformDestroyWindow() {
  wglMakeCurrent(nullptr, nullptr);
  if (win32Shell.renderContext) wglDeleteContext(win32Shell.renderContext);
  win32Shell.renderContext = nullptr;
  if (win32Shell.presentationWindow) {
    ReleaseDC(win32Shell.presentationWindow, win32Shell.presentationDc);
    DestroyWindow(win32Shell.presentationWindow);
  }
  win32Shell.presentationWindow = nullptr;
  win32Shell.presentationDc = nullptr;
  restoreDisplay();
}

void platformSwapBuffers() { SwapBuffers(win32Shell.presentationDc); }

bool platformPumpOneEvent(int* exitCode) {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return true;
  if (message.message == WM_QUIT) {
    *exitCode = static_cast<int>(message.wParam);
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

void platformPostQuit(int exitCode) { PostQuitMessage(exitCode); }

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowDescription& handlers = win32Shell.description;
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY:  // posts nothing: destroying the temporary window must not end the program
    case WM_MOUSEMOVE:
    case WM_ACTIVATE:
      return 0;
    case WM_SIZE:
      if (win32Shell.renderContext && handlers.resize) handlers.resize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      if (handlers.paint) handlers.paint();
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      // Key repeats count too: holding Escape keeps moving the quit time.
      if (wParam == VK_ESCAPE && handlers.quitRequest) handlers.quitRequest();
      return 0;
    case WM_CLOSE:
      if (handlers.quitRequest) handlers.quitRequest();  // the window stays; the exit screen ends the program
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
