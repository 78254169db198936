// Process entry on Windows.
#include "app/main_loop.h"
#include "platform/windows/win32_shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  // runDemo takes no arguments, so the instance handle and show command are stored in win32Shell
  // first.
  win32Shell.instance = GetModuleHandleA(nullptr);
  win32Shell.showCommand = showCommand;
  return runDemo();
}
