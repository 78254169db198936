// The browser backend of the platform layer: a 640x480 canvas with a WebGL 2 context under the
// compiler's fixed-function emulation, keys from the window, frames from the browser's animation
// callback. The page (page.js) asks the start question and owns everything outside the canvas.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/web/gl_web_layer.h"
#include "platform/web/web_shell.h"

extern "C" void* emscripten_GetProcAddress(const char* name);

namespace {
enum class WebEventKind { quitRequest, quitMessage };
struct WebEvent {
  WebEventKind kind;
  int exitCode;
};

// Events arrive from the browser's callbacks between frames; the main loop takes one per iteration.
constexpr int eventCapacity = 64;
struct WebPlatform {
  WindowDescription description;
  bool windowOpen;
  bool fullscreen;  // the page made the canvas fullscreen at the user's answer
  WebEvent events[eventCapacity];
  int firstEvent;
  int eventCount;
};
WebPlatform webPlatform = {};

void pushEvent(WebEvent event) {
  // A full queue holds key repeats of Escape: a further request would only restamp the quit time,
  // so it is dropped, and the quit message takes the place of the newest request.
  if (webPlatform.eventCount == eventCapacity) {
    if (event.kind == WebEventKind::quitRequest) return;
    --webPlatform.eventCount;
  }
  webPlatform.events[(webPlatform.firstEvent + webPlatform.eventCount) % eventCapacity] = event;
  ++webPlatform.eventCount;
}

EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  // Repeats count too: holding Escape keeps moving the quit time.
  if (std::strcmp(event->key, "Escape") != 0) return EM_FALSE;
  pushEvent({WebEventKind::quitRequest, 0});
  return EM_TRUE;
}

// Leaving fullscreen is the browser closing the show's fullscreen window: a quit request, as a
// close is on the desktop (browsers that keep Escape for themselves leave fullscreen on it).
EM_BOOL fullscreenChanged(int, const EmscriptenFullscreenChangeEvent* event, void*) {
  if (webPlatform.fullscreen && !event->isFullscreen) {
    webPlatform.fullscreen = false;
    pushEvent({WebEventKind::quitRequest, 0});
  }
  return EM_FALSE;
}

EM_BOOL animationFrame(double, void* frame) { return reinterpret_cast<bool (*)()>(frame)() ? EM_TRUE : EM_FALSE; }

// clang-format off
EM_JS(int, webPageAnswer, (), { return Module.webPage.answer ? 1 : 0; });
EM_JS(int, webPageFullscreen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(void, webPageMessage, (const char* text, const char* caption), {
  Module.webPage.showMessage(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, webPageShowCanvas, (), { Module.webPage.showCanvas(); });
EM_JS(void, webPageEnded, (), { Module.webPage.showEnded(); });
EM_JS(double, webPageShowClockMs, (), { return Module.webPage.showClock(); });
// The emulation sets itself up only on a context made through the module's own creation call.
EM_JS(int, webCreateContext, (), {
  var context = Module.createContext(Module.canvas, true, true, {
    majorVersion: 2, antialias: false, alpha: false, depth: true, stencil: true, preserveDrawingBuffer: false
  });
  return context ? 1 : 0;
});
EM_JS(void, webPublishPixels, (), {
  var gl = Module.ctx;
  var width = gl.drawingBufferWidth;
  var height = gl.drawingBufferHeight;
  var pixels = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  Module.webPage.frameComposed(width, height, pixels);
});
// clang-format on
}  // namespace

// The page's show clock: the browser's, less the time the page spent hidden while no music played.
int64_t platformCounter() { return static_cast<int64_t>(webPageShowClockMs() * 1000.0); }
int64_t platformCounterFrequency() { return 1000000; }

void debugOutput(const char* text) {
  EM_ASM({ console.debug(UTF8ToString($0)); }, text);
}

bool platformAskYesNo(const char*, const char*) { return webPageAnswer() != 0; }

bool webCalmShowRequested() { return EM_ASM_INT({ return Module.webPage.calm ? 1 : 0; }) != 0; }

void platformMessageBox(const char* text, const char* caption) { webPageMessage(text, caption); }

bool platformCreateWindow(const WindowDescription& description, int* failureExitCode) {
  *failureExitCode = 1;
  webPlatform.description = description;
  if (!webCreateContext()) {
    platformMessageBox("Cannot create an OpenGL window: this browser offers no WebGL 2", "Error");
    return false;
  }
  webPlatform.windowOpen = true;
  if (description.fullscreen) {
    webPlatform.fullscreen = webPageFullscreen() != 0;
    if (!webPlatform.fullscreen) platformMessageBox("Fullscreen error", "Error");
  }
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, keyDown);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, fullscreenChanged);
  loadWglExtensions();
  *failureExitCode = 0;
  return true;
}

void platformShowWindow() { webPageShowCanvas(); }

void platformDestroyWindow() {
  if (!webPlatform.windowOpen) return;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  if (webPlatform.fullscreen) emscripten_exit_fullscreen();
  webPlatform = WebPlatform{};
  webPageEnded();
}

void loadWglExtensions() { debugOutput("WGL_EXT_swap_control supported.\n"); }

// The browser paces animation frames to the display already.
void platformSetSwapInterval(int) {}

void* platformGetGlProcAddress(const char* name) {
  void* own = webGlEntryPoint(name);
  return own ? own : emscripten_GetProcAddress(name);
}

// The browser shows the canvas when the frame callback returns.
void platformSwapBuffers() {}

bool platformPumpOneEvent(int* exitCode) {
  if (webPlatform.eventCount == 0) return true;
  const WebEvent event = webPlatform.events[webPlatform.firstEvent];
  webPlatform.firstEvent = (webPlatform.firstEvent + 1) % eventCapacity;
  --webPlatform.eventCount;
  if (event.kind == WebEventKind::quitMessage) {
    *exitCode = event.exitCode;
    return false;
  }
  if (webPlatform.description.quitRequest) webPlatform.description.quitRequest();
  return true;
}

void platformPostQuit(int exitCode) { pushEvent({WebEventKind::quitMessage, exitCode}); }

void webRunFrames(bool (*frame)()) {
  emscripten_request_animation_frame_loop(animationFrame, reinterpret_cast<void*>(frame));
}

WebTestFrame webTestFrameRequest() {
  WebTestFrame request = {};
  request.requested = EM_ASM_INT({ return Module.webPage.testFrame ? 1 : 0; }) != 0;
  if (!request.requested) return request;
  request.atMs = EM_ASM_INT({ return Module.webPage.testFrame.at; });
  request.kickMs = EM_ASM_INT({ return Module.webPage.testFrame.kick; });
  request.neonIndex = EM_ASM_INT({ return Module.webPage.testFrame.neon; });
  request.quit = EM_ASM_INT({ return Module.webPage.testFrame.quit !== null ? 1 : 0; }) != 0;
  request.quitMs = EM_ASM_INT({ return Module.webPage.testFrame.quit || 0; });
  return request;
}

void webPublishFrame() { webPublishPixels(); }
