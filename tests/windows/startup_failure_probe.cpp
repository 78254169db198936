// Windows test program, run under Wine in a virtual desktop that accepts 640x480: makes the
// temporary window's creation fail after the fullscreen switch and checks that the desktop's mode
// and the cursor are restored before the error box shows and stay so when the window code gives up.
// Prints what it saw and returns 0 when every check holds.
#include <cstdio>
#include <cstring>

#include "app/platform.h"
#include "app/windows/win32_shell.h"

namespace {
struct Probe {
  int blockedCreations;
  DWORD widthWhenBlocked;   // display width when the demo's window was refused
  bool boxSeen;
  char boxText[128];
  DWORD widthDuringBox;     // display width while the error box is up
  int cursorCountDuringBox;
};
Probe probe = {};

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

// Refuses every window of the demo's class, so CreateWindowExA returns null.
LRESULT CALLBACK refuseDemoWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const char* className = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->lpszClass;
    if (!IS_INTRESOURCE(className) && std::strcmp(className, "WindowClass") == 0) {
      ++probe.blockedCreations;
      probe.widthWhenBlocked = displayWidth();
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs inside the error box's modal loop: notes the state the user sees, then presses OK.
void CALLBACK answerErrorBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowA("#32770", "Error");
  if (!box || probe.boxSeen) return;
  probe.boxSeen = true;
  GetDlgItemTextA(box, 0xFFFF, probe.boxText, sizeof probe.boxText);  // the box's static text
  probe.widthDuringBox = displayWidth();
  probe.cursorCountDuringBox = cursorCount();
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

int failures = 0;
void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}
}  // namespace

int main() {
  win32Shell.instance = GetModuleHandleA(nullptr);
  const DWORD desktopWidth = displayWidth();
  const int desktopCursorCount = cursorCount();
  SetWindowsHookExA(WH_CBT, refuseDemoWindows, nullptr, GetCurrentThreadId());
  SetTimer(nullptr, 0, 100, answerErrorBox);

  int exitCode = -1;
  bool created = platformCreateWindow(true, &exitCode);

  std::printf("desktop width %lu, width when refused %lu, during the box %lu, after %lu\n", desktopWidth,
              probe.widthWhenBlocked, probe.widthDuringBox, displayWidth());
  std::printf("cursor count before %d, during the box %d, after %d; box text \"%s\"\n", desktopCursorCount,
              probe.cursorCountDuringBox, cursorCount(), probe.boxText);
  check(desktopWidth != 640, "the desktop starts in another mode than 640x480");
  check(!created, "window creation reports failure");
  check(exitCode == 0, "the failure's exit code is 0");
  check(probe.blockedCreations == 1, "only the temporary window was tried");
  check(probe.widthWhenBlocked == 640, "the display was at 640x480 when the window was refused");
  check(probe.boxSeen && std::strcmp(probe.boxText, "Call to CreateWindow failed!") == 0, "the error box showed");
  check(probe.widthDuringBox == desktopWidth, "the desktop mode is back while the box shows");
  check(probe.cursorCountDuringBox == desktopCursorCount, "the cursor is shown again while the box shows");
  check(displayWidth() == desktopWidth, "the desktop mode stays restored");
  check(cursorCount() == desktopCursorCount, "the cursor stays shown");
  return failures == 0 ? 0 : 1;
}
