// Linux probe of the SDL backend: an error box shown after the switch to fullscreen finds the
// desktop's mode and the cursor back first, as the Windows backend does. Run on a display that
// offers 640x480, so that the switch succeeds; prints each check and returns 0 when all hold.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace {
int failures = 0;
void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  std::fflush(stdout);
  if (!ok) ++failures;
}

// The demo window, taken on the main thread: the current GL window is per thread.
SDL_Window* demoWindow = nullptr;

bool windowFullscreen() { return demoWindow && (SDL_GetWindowFlags(demoWindow) & SDL_WINDOW_FULLSCREEN) != 0; }
bool cursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

// What the user sees while the box is up, noted from beside the box's modal loop.
struct BoxSeen {
  std::atomic<bool> seen{false};
  std::atomic<bool> fullscreen{true};
  std::atomic<bool> cursor{false};
};
BoxSeen boxSeen;

// Waits for the "Error" box, notes the window's state, then presses Return in the box.
void answerBox() {
  // The box is found by its title in the window tree, as the other end-to-end tests find windows.
  FILE* search = popen(
      "for i in $(seq 1 200); do id=$(xwininfo -root -tree | grep -F '\"Error\":' | awk '{print $1}' | head -1); "
      "[ -n \"$id\" ] && { echo \"$id\"; exit 0; }; sleep 0.05; done; exit 1",
      "r");
  char id[64] = {};
  const bool found = search && std::fgets(id, sizeof id, search) != nullptr;
  if (search) pclose(search);
  if (!found) return;
  id[std::strcspn(id, "\n")] = '\0';
  boxSeen.fullscreen = windowFullscreen();
  boxSeen.cursor = cursorShown();
  boxSeen.seen = true;
  const std::string press = std::string("xdotool windowfocus --sync ") + id + " key Return";
  if (std::system(press.c_str()) != 0) std::printf("could not press Return in the box\n");
}
}  // namespace

int main() {
  const WindowDescription window = {true, nullptr, nullptr, nullptr};
  int exitCode = 0;
  if (!platformCreateWindow(window, &exitCode)) {
    std::printf("FAIL: no window\n");
    return 1;
  }
  demoWindow = SDL_GL_GetCurrentWindow();
  check(windowFullscreen(), "the display switched to fullscreen (it must offer 640x480)");
  check(!cursorShown(), "the cursor is hidden in fullscreen");

  std::thread answer(answerBox);
  platformMessageBox("A fault after the switch", "Error");
  answer.join();
  check(boxSeen.seen, "an error box showed and was answered");
  check(!boxSeen.fullscreen, "the desktop's mode is back while the box shows");
  check(boxSeen.cursor, "the cursor is shown while the box shows");
  check(!windowFullscreen() && cursorShown(), "the desktop stays restored after the box");
  platformDestroyWindow();
  demoWindow = nullptr;
  check(cursorShown(), "the cursor stays shown after the window goes");
  return failures == 0 ? 0 : 1;
}
