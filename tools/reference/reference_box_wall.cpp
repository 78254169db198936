/*
 * Draws the 5x5 wall of boxes into wallTarget with perspective and GL_LIGHT0. It computes its own
 * geometry, and each box's pose, from elapsedMs and that box's delay. Each box shows its tile of
 * the boot-screen texture on the front and of the main-scene texture on the back, with grey sides.
 * Every box flies forward, turns half a turn and settles back, each one starting as late as its
 * delay entry sets.
 */
#include <cmath>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {
namespace {

// These sizes make the five-by-five wall exactly fill the view at depth 5. lift and restDepth are
// doubles and take part in the z arithmetic as doubles.
struct WallGeometry {
  float tanHalfFov;
  float halfWidth;
  float halfHeight;
  float boxWidth;
  float boxHeight;
  double lift;
  double restDepth;
  float sideGrey;
};

WallGeometry wallGeometry() {
  WallGeometry g;
  // This is half of the 60 degree field in radians, with 3.145 standing in for pi, which gives
  // about 0.5242. Keeping this constant keeps every box in the same place to the bit.
  const float halfFov = static_cast<float>(60.0 / 2.0 / 360.0 * 2.0 * 3.145f);
  g.tanHalfFov = static_cast<float>(std::tan(static_cast<double>(halfFov)));
  // This is half the view's width at distance 5 for a 640:480 aspect. A tangent of about 0.578
  // gives halfHeight ≈ 2.891 and halfWidth ≈ 3.854, so each box is about 1.542 by 1.156.
  g.halfWidth = static_cast<float>(g.tanHalfFov * 2.0 * 640.0 / 480.0 * 0.5 * 5.0);
  g.halfHeight = static_cast<float>(g.tanHalfFov * 2.0 * 0.5 * 5.0);
  g.boxWidth = 2.0f * g.halfWidth / 5.0f;
  g.boxHeight = 2.0f * g.halfHeight / 5.0f;
  // A flying box comes two box widths toward the camera, which is about 3.08.
  g.lift = 2.0 * g.boxWidth;
  // At rest p.z = -restDepth, which puts the front face (z + w/2) at exactly -5, the depth the
  // sizes above were worked out for.
  g.restDepth = g.boxWidth / 2.0 + 5.0;
  g.sideGrey = 129.0f / 255.0f;
  return g;
}

// Where one box is at time t for its delay entry (units of 40 ms).
struct BoxPose {
  // fly is 0 at rest and 1 when the box is fully forward; angle is in degrees.
  float fly;
  float angle;
  float x, y, z;
};

BoxPose boxPose(const WallGeometry& g, int col, int row, int delayEntry, int32_t t) {
  // Each delay entry shifts all three ramps by 40 ms; for example, entry 3 starts the lift at
  // 18820 instead of 18700.
  const int32_t delay = 40 * delayEntry;
  const float now = static_cast<float>(t);
  const float lift = smoothRamp(static_cast<float>(18700 + delay), static_cast<float>(19200 + delay), now);
  const float back = smoothRamp(static_cast<float>(19700 + delay), static_cast<float>(20200 + delay), now);
  BoxPose p;
  // fly is 0 before 18700 + delay, 1 from 19200 to 19700, and back to 0 after 20200, each time
  // shifted by the delay.
  p.fly = lift * (1.0f - back);
  // The half turn runs from 18950 to 19950, starting halfway up the lift and ending halfway back.
  p.angle = smoothRamp(static_cast<float>(18950 + delay), static_cast<float>(19950 + delay), now) * 180.0f;
  // Column 0 starts at -halfWidth and column 4 ends at +halfWidth, so the five boxes tile the view
  // width without gaps.
  p.x = static_cast<float>(col) * g.boxWidth - g.halfWidth;
  p.y = static_cast<float>(row) * g.boxHeight - g.halfHeight;
  // fly * lift is computed in double together with the double restDepth, then cast once.
  p.z = static_cast<float>(p.fly * g.lift - g.restDepth);
  return p;
}

void drawBox(const WallGeometry& g, const BoxPose& p, int col, int row) {
  const float w = g.boxWidth;
  const float h = g.boxHeight;
  const float front = w / 2.0f;
  const float rear = -w / 2.0f;
  const float s0 = col * 0.2f, s1 = (col + 1) * 0.2f;
  const float t0 = row * 0.2f, t1 = (row + 1) * 0.2f;

  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(p.x, p.y, p.z);
  // The inner translations make both rotations turn the box about its centre.
  glTranslatef(w / 2.0f, h / 2.0f, 0.0f);
  glRotatef(p.angle, 0.0f, 1.0f, 0.0f);
  // The x turn is twice the y turn, so at 180 degrees it has come full circle.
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

  // The sides are drawn untextured, in the grey set next.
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
      // Delays are looked up at col * 5 + row, one entry per box.
      const BoxPose p = boxPose(g, col, row, demoResources.wallColumnDelays[col * 5 + row], elapsedMs);
      drawBox(g, p, col, row);
    }
  }
  // Sets the colour back to white and the depth test off, the state the CRT pass draws with.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace reference
