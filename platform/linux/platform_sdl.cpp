// The Linux backend of the platform layer on SDL2: the same question, window, context and event
// rules as the Windows original, with standard error as the debugger output channel.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/key_events.h"
#include "platform/platform.h"

namespace {
struct SdlPlatform {
  SDL_Window* window;
  SDL_GLContext context;
  bool fullscreen;
  Uint32 quitEventType;  // our own event: the quit message the frame composer posts
  WindowDescription description;
};
SdlPlatform sdlPlatform = {nullptr, nullptr, false, 0, {}};
void (*keyHandler)(int key, bool shift) = nullptr;

constexpr const char* windowCaption = "Orvandel Skyline? - TALVERa";
constexpr int clientWidth = 640;
constexpr int clientHeight = 480;

void reportStartupFailure(const char* what) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %s", what, SDL_GetError());
  std::fprintf(stderr, "orvandel-skyline: %s\n", text);
  // Without a display the box cannot show; the standard error line is then all the user gets.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}

// Double-buffered RGBA with 24 depth and 8 stencil bits and the given samples per pixel.
void requestPixelFormat(int samples) {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// SDL falls back to drivers that draw nowhere when no display exists; a demo nobody can see is a
// failure to report, unless the user picked such a driver on purpose.
bool videoDriverShowsPictures() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "evdev") != 0;
}

// The description's handlers, where it has them.
void tellPaint() {
  if (sdlPlatform.description.paint) sdlPlatform.description.paint();
}
void tellResize(int width, int height) {
  if (sdlPlatform.description.resize) sdlPlatform.description.resize(width, height);
}
void tellQuitRequest() {
  if (sdlPlatform.description.quitRequest) sdlPlatform.description.quitRequest();
}

// The key as the handler of key_events.h names it; 0 for keys it does not name.
int platformKeyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE: return platformKeyEscape;
    case SDLK_LEFT: return platformKeyLeft;
    case SDLK_RIGHT: return platformKeyRight;
    case SDLK_HOME: return platformKeyHome;
    case SDLK_TAB: return platformKeyTab;
    case SDLK_BACKSPACE: return platformKeyBackspace;
    default: return sym >= 32 && sym < 127 ? static_cast<int>(sym) : 0;
  }
}

void tellKey(const SDL_KeyboardEvent& key) {
  if (!keyHandler) return;
  const int code = platformKeyOf(key.keysym.sym);
  if (code) keyHandler(code, (key.keysym.mod & KMOD_SHIFT) != 0);
}

// Back to the desktop's mode with the cursor shown; only after a fullscreen switch.
void leaveFullscreen() {
  if (!sdlPlatform.fullscreen) return;
  SDL_SetWindowFullscreen(sdlPlatform.window, 0);
  SDL_ShowCursor(SDL_ENABLE);
  sdlPlatform.fullscreen = false;
}

bool switchToFullscreenMode(SDL_Window* window) {
  SDL_DisplayMode wanted = {SDL_PIXELFORMAT_RGB888, clientWidth, clientHeight, 0, nullptr};
  SDL_DisplayMode closest;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || !SDL_GetClosestDisplayMode(display, &wanted, &closest)) return false;
  if (closest.w != clientWidth || closest.h != clientHeight || SDL_BITSPERPIXEL(closest.format) < 24) return false;
  if (SDL_SetWindowDisplayMode(window, &closest) != 0) return false;
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}
}  // namespace

int64_t platformCounter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
int64_t platformCounterFrequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }

void debugOutput(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool platformAskYesNo(const char* text, const char* caption) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !videoDriverShowsPictures()) {
    // No display: the question cannot be asked; window creation reports the failure.
    return false;
  }
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, caption, text, 2, buttons, nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
  return answer == 1;
}

void platformMessageBox(const char* text, const char* caption) {
  // A box over a 640x480 mode with the cursor hidden can hardly be read or answered, and every box
  // after the switch ends the program, so the desktop's mode and cursor come back first.
  leaveFullscreen();
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdlPlatform.window) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
}

bool platformCreateWindow(const WindowDescription& description, int* failureExitCode) {
  *failureExitCode = 1;
  sdlPlatform.description = description;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    reportStartupFailure("Cannot open a display");
    return false;
  }
  if (!videoDriverShowsPictures()) {
    SDL_SetError("no X11 or Wayland display found (is DISPLAY set?)");
    reportStartupFailure("Cannot open a display");
    SDL_Quit();
    return false;
  }
  // Closing the window is a quit request handled by the demo, not an immediate end.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  sdlPlatform.quitEventType = SDL_RegisterEvents(1);

  // Ask for 8 samples; a driver that refuses gets no multisampling, as on Windows. The only
  // geometry drawn to the window is one full-screen quad, so its pixels are the same either way,
  // and a software driver's 4-sample window costs a third of the frame in the last pass.
  const int sampleChoices[] = {8, 0};
  for (int samples : sampleChoices) {
    requestPixelFormat(samples);
    sdlPlatform.window = SDL_CreateWindow(windowCaption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          clientWidth, clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdlPlatform.window) continue;
    sdlPlatform.context = SDL_GL_CreateContext(sdlPlatform.window);
    if (sdlPlatform.context) break;
    SDL_DestroyWindow(sdlPlatform.window);
    sdlPlatform.window = nullptr;
  }
  if (!sdlPlatform.window || !sdlPlatform.context) {
    reportStartupFailure("Cannot create an OpenGL window");
    SDL_Quit();
    return false;
  }
  SDL_GL_MakeCurrent(sdlPlatform.window, sdlPlatform.context);

  if (description.fullscreen) {
    if (switchToFullscreenMode(sdlPlatform.window)) {
      sdlPlatform.fullscreen = true;
      SDL_ShowCursor(SDL_DISABLE);
    } else {
      platformMessageBox("Fullscreen error", "Error");
    }
  }
  // The first fetch of the extension entry points, as on the temporary context of the original.
  loadWglExtensions();
  *failureExitCode = 0;
  return true;
}

void platformShowWindow() {
  SDL_ShowWindow(sdlPlatform.window);
  SDL_RaiseWindow(sdlPlatform.window);
  tellPaint();
}

void platformDestroyWindow() {
  if (sdlPlatform.context) SDL_GL_DeleteContext(sdlPlatform.context);
  if (sdlPlatform.window) {
    leaveFullscreen();
    SDL_DestroyWindow(sdlPlatform.window);
  }
  sdlPlatform = SdlPlatform{nullptr, nullptr, false, 0, {}};
  SDL_Quit();
}

void loadWglExtensions() { debugOutput("WGL_EXT_swap_control supported.\n"); }

void platformSetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void* platformGetGlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void platformSetKeyHandler(void (*handler)(int key, bool shift)) { keyHandler = handler; }

void platformSwapBuffers() { SDL_GL_SwapWindow(sdlPlatform.window); }

bool platformPumpOneEvent(int* exitCode) {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return true;
  if (event.type == sdlPlatform.quitEventType) {
    *exitCode = event.user.code;
    return false;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      // Key repeats count too: holding Escape keeps moving the quit time.
      if (event.key.keysym.sym == SDLK_ESCAPE) tellQuitRequest();
      tellKey(event.key);
      break;
    case SDL_QUIT:  // a close from outside the window (a signal, the session ending)
      tellQuitRequest();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) tellQuitRequest();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) tellPaint();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) tellResize(event.window.data1, event.window.data2);
      break;
    default:
      break;
  }
  return true;
}

void platformPostQuit(int exitCode) {
  SDL_Event event = {};
  event.type = sdlPlatform.quitEventType;
  event.user.code = exitCode;
  SDL_PushEvent(&event);
}
