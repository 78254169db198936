#include "gfx/graphics_startup.h"

#include "app/frame_clock.h"
#include "app/platform.h"
#include "gfx/gl_api.h"

bool startGraphics() {
  loadWglExtensions();
  platformSetSwapInterval(1);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(7 / 255.0f, 16 / 255.0f, 32 / 255.0f, 1.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  startFrameClock();
  return true;
}
