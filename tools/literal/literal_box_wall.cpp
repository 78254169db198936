/*
 * Draws the 5x5 wall of boxes into wallTarget with a perspective view and GL_LIGHT0, placing each
 * box with the wallGeometry and boxPose arithmetic for the current elapsedMs. A box's front face
 * shows its tile of the boot-screen texture and its back shows the matching tile of the main-scene
 * texture, so a box that has turned half a turn shows the other picture. The four sides are flat
 * grey. composeFrameAt runs this pass after both textures have been drawn for the frame.
 */
#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/box_wall.h"
#include "scenes/demo_state.h"
#include "tools/literal/literal_passes.h"

namespace literal {
namespace {

void drawBox(const WallGeometry& g, const BoxPose& p, int col, int row) {
  const float w = g.boxWidth;
  const float h = g.boxHeight;
  const float front = w / 2.0f;
  const float rear = -w / 2.0f;
  // Each box takes a fifth of the texture in each direction; for example, col 2 covers s from 0.4
  // to 0.6.
  const float s0 = col * 0.2f, s1 = (col + 1) * 0.2f;
  const float t0 = row * 0.2f, t1 = (row + 1) * 0.2f;

  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(p.x, p.y, p.z);
  // The inner pair of translations makes both rotations turn the box about its own centre rather
  // than its lower-left corner.
  glTranslatef(w / 2.0f, h / 2.0f, 0.0f);
  glRotatef(p.angle, 0.0f, 1.0f, 0.0f);
  // The turn about x is twice the turn about y. At angle 180 the x turn is therefore a full 360,
  // and only the y half turn remains.
  glRotatef(2.0f * p.angle, 1.0f, 0.0f, 0.0f);
  glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);

  glBindTexture(GL_TEXTURE_2D, demoResources.bootScreenTexture);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(s0, t0); glVertex3f(0.0f, 0.0f, front);
  glTexCoord2f(s1, t0); glVertex3f(w, 0.0f, front);
  glTexCoord2f(s1, t1); glVertex3f(w, h, front);
  glTexCoord2f(s0, t1); glVertex3f(0.0f, h, front);
  glEnd();

  // Mirrored in x on the box, so the tile reads upright once the box has turned half a turn.
  glBindTexture(GL_TEXTURE_2D, demoResources.mainSceneTexture);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, -1.0f);
  glTexCoord2f(s0, t0); glVertex3f(w, 0.0f, rear);
  glTexCoord2f(s1, t0); glVertex3f(0.0f, 0.0f, rear);
  glTexCoord2f(s1, t1); glVertex3f(0.0f, h, rear);
  glTexCoord2f(s0, t1); glVertex3f(w, h, rear);
  glEnd();

  // With texturing off, the four sides take their colour from the grey set next.
  glDisable(GL_TEXTURE_2D);
  glColor4f(g.sideGrey, g.sideGrey, g.sideGrey, 1.0f);
  glBegin(GL_QUADS);
  glNormal3f(1.0f, 0.0f, 0.0f);
  glVertex3f(w, 0.0f, front);
  glVertex3f(w, 0.0f, rear);
  glVertex3f(w, h, rear);
  glVertex3f(w, h, front);
  glNormal3f(-1.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, rear);
  glVertex3f(0.0f, 0.0f, front);
  glVertex3f(0.0f, h, front);
  glVertex3f(0.0f, h, rear);
  glNormal3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0.0f, h, front);
  glVertex3f(w, h, front);
  glVertex3f(w, h, rear);
  glVertex3f(0.0f, h, rear);
  glNormal3f(0.0f, -1.0f, 0.0f);
  glVertex3f(w, 0.0f, front);
  glVertex3f(0.0f, 0.0f, front);
  glVertex3f(0.0f, 0.0f, rear);
  glVertex3f(w, 0.0f, rear);
  glEnd();
}

}  // namespace

void drawBoxWall() {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.wallTarget);
  setupPerspectiveView();
  glEnable(GL_DEPTH_TEST);
  // Each channel of (119, 136, 153)/255 is scaled by 0.5, 0.2 and 0.2, giving a dark red behind
  // the boxes.
  glClearColor(0.5f * 119.0f / 255.0f, 0.2f * 136.0f / 255.0f, 0.2f * 153.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CCW);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);

  const WallGeometry g = wallGeometry();
  for (int col = 0; col < 5; ++col) {
    for (int row = 0; row < 5; ++row) {
      // wallColumnDelays is read at col * 5 + row, so each box has its own delay entry.
      const BoxPose p = boxPose(g, col, row, demoResources.wallColumnDelays[col * 5 + row], elapsedMs);
      drawBox(g, p, col, row);
    }
  }
  // Leaves the colour white and the depth test off for the CRT pass and the next frame.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace literal
