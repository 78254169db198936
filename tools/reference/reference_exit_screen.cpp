#include "assets/texts.h"
#include "gfx/gl_api.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {
namespace {

void drawQuad(int left, int top, int right, int bottom) {
  glBegin(GL_QUADS);
  glVertex2i(left, top);
  glVertex2i(right, top);
  glVertex2i(right, bottom);
  glVertex2i(left, bottom);
  glEnd();
}

// The red frame shows in the second half of every demo-clock second.
bool exitFrameShown(int32_t t) { return t % 1000 > 500; }

}  // namespace

void drawExitScreen() {
  glLoadIdentity();
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  drawQuad(0, 0, 640, 480);

  glTranslatef(20.0f, 70.0f, 0.0f);
  if (exitFrameShown(elapsedMs)) {
    // The inner black quad stops 10 px short on the right, so that side of the border is wider.
    glColor3f(1.0f, 0.0f, 0.0f);
    drawQuad(0, 0, 600, 70);
    glColor3f(0.0f, 0.0f, 0.0f);
    drawQuad(6, 6, 590, 64);
  }

  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  typedText(72, 90, exitFailureLine, 0);
  typedText(72, 106, exitMeditationLine, 0);
}

}  // namespace reference
