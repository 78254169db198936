/*
 * Draws the mock crash screen: an opaque black quad over the whole 640x480 target, a red border
 * that blinks with the demo clock, and two typed red lines. Both entry points type the lines
 * through typeExitLines, so the text cursor ends in the same place whether the lines are drawn or
 * only skipped over.
 */
#include "scenes/exit_screen.h"

#include "assets/texts.h"
#include "gfx/gl_api.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"

namespace {

void drawQuad(int left, int top, int right, int bottom) {
  glBegin(GL_QUADS);
  glVertex2i(left, top);
  glVertex2i(right, top);
  glVertex2i(right, bottom);
  glVertex2i(left, bottom);
  glEnd();
}

void typeExitLines(void (*type)(int, int, const char*, int)) {
  type(72, 90, shownTexts.exitFailure, 0);
  type(72, 106, shownTexts.exitMeditation, 0);
}

}  // namespace

// At 1,600 ms, 1600 % 1000 = 600 > 500, so the frame shows; at exactly 500 ms it does not.
bool exitFrameShown(int32_t elapsedMs) { return elapsedMs % 1000 > 500; }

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

  // Drops the 20, 70 offset so the lines are placed in target coordinates.
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  typeExitLines(typedText);
}

void exitScreenCursor() { typeExitLines(typedTextCursor); }
