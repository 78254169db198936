/*
 * Sets the pixel-space or perspective projection for a pass, both returning with model-view
 * selected, and draws a quad covering the pixel-space view.
 */
#include "gfx/view_setup.h"

#include "gfx/gl_api.h"

void setup2DView(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is height and top is 0, so with 480 rows y=480 maps to the bottom edge.
  glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

void setupPerspectiveView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect = 640.0f / 480.0f;  // single precision on purpose: the wall's geometry assumes it
  gluPerspective(60.0, aspect, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
}

void drawViewQuad(int width, int height) {
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(width, 0);
  glVertex2i(width, height);
  glVertex2i(0, height);
  glEnd();
}
