#include "scenes/box_wall.h"

#include <cmath>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"
#include "scenes/demo_state.h"
#include "scenes/timeline_curves.h"

WallGeometry wallGeometry() {
  WallGeometry g;
  // 3.145 again, so the wall comes out a hair larger than the view: under half a pixel per edge.
  const float halfFov = static_cast<float>(60.0 / 2.0 / 360.0 * 2.0 * 3.145f);
  g.tanHalfFov = static_cast<float>(std::tan(static_cast<double>(halfFov)));
  g.halfWidth = static_cast<float>(g.tanHalfFov * 2.0 * 640.0 / 480.0 * 0.5 * 5.0);
  g.halfHeight = static_cast<float>(g.tanHalfFov * 2.0 * 0.5 * 5.0);
  g.boxWidth = 2.0f * g.halfWidth / 5.0f;
  g.boxHeight = 2.0f * g.halfHeight / 5.0f;
  g.lift = 2.0 * g.boxWidth;
  g.restDepth = g.boxWidth / 2.0 + 5.0;
  g.sideGrey = 129.0f / 255.0f;
  return g;
}

BoxPose boxPose(const WallGeometry& g, int col, int row, int delayEntry, int32_t t) {
  const int32_t delay = 40 * delayEntry;
  const float now = static_cast<float>(t);
  const float lift = smoothRamp(static_cast<float>(18700 + delay), static_cast<float>(19200 + delay), now);
  const float back = smoothRamp(static_cast<float>(19700 + delay), static_cast<float>(20200 + delay), now);
  BoxPose p;
  p.fly = lift * (1.0f - back);
  p.angle = smoothRamp(static_cast<float>(18950 + delay), static_cast<float>(19950 + delay), now) * 180.0f;
  p.x = static_cast<float>(col) * g.boxWidth - g.halfWidth;
  p.y = static_cast<float>(row) * g.boxHeight - g.halfHeight;
  p.z = static_cast<float>(p.fly * g.lift - g.restDepth);
  return p;
}

namespace {

// The 25 poses at t, indexed col * 5 + row.
void wallPoses(const WallGeometry& g, const int32_t delays[25], int32_t t, BoxPose poses[25]) {
  for (int col = 0; col < 5; ++col) {
    for (int row = 0; row < 5; ++row) poses[col * 5 + row] = boxPose(g, col, row, delays[col * 5 + row], t);
  }
}

// Unturned (angle 0), a box's back face looks away from the eye and is culled, lifted or not;
// turned the whole half turn (angle 180), its front face is. Between the two, either may show.
bool frontFaceCanShow(const BoxPose& p) { return p.angle != 180.0f; }
bool backFaceCanShow(const BoxPose& p) { return p.angle != 0.0f; }

WallFacesShown facesShown(const BoxPose poses[25]) {
  WallFacesShown shown{false, false};
  for (int i = 0; i < 25; ++i) {
    shown.front = shown.front || frontFaceCanShow(poses[i]);
    shown.back = shown.back || backFaceCanShow(poses[i]);
  }
  return shown;
}

}  // namespace

WallFacesShown wallFacesShown(const int32_t delays[25], int32_t t) {
  BoxPose poses[25];
  wallPoses(wallGeometry(), delays, t, poses);
  return facesShown(poses);
}

namespace {

// What of a box can change the picture: a face the driver culls is not sent. While every box
// rests flat in the wall, all unturned or all turned, the faces toward the eye cover the whole
// view in one plane and every side lies behind them: no side can show, so none is sent either.
struct BoxParts {
  bool front, back, sides;
};

BoxParts boxParts(const BoxPose& p, bool wallFlat) {
  return BoxParts{frontFaceCanShow(p), backFaceCanShow(p), !wallFlat};
}

// No box lifted, and only one side of the wall's faces can show: every box unturned or every box
// turned, by the face rule of wallFacesShown.
bool wallRestsFlat(const BoxPose poses[25]) {
  for (int i = 0; i < 25; ++i) {
    if (poses[i].fly != 0.0f) return false;
  }
  const WallFacesShown faces = facesShown(poses);
  return !faces.front || !faces.back;
}

void drawBox(const WallGeometry& g, const BoxPose& p, int col, int row, const BoxParts& parts) {
  const float w = g.boxWidth;
  const float h = g.boxHeight;
  const float front = w / 2.0f;
  const float rear = -w / 2.0f;
  const float s0 = col * 0.2f, s1 = (col + 1) * 0.2f;
  const float t0 = row * 0.2f, t1 = (row + 1) * 0.2f;

  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(p.x, p.y, p.z);
  glTranslatef(w / 2.0f, h / 2.0f, 0.0f);
  glRotatef(p.angle, 0.0f, 1.0f, 0.0f);
  glRotatef(2.0f * p.angle, 1.0f, 0.0f, 0.0f);
  glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);

  glBindTexture(GL_TEXTURE_2D, demoResources.bootScreenTexture);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (parts.front) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(s0, t0); glVertex3f(0.0f, 0.0f, front);
    glTexCoord2f(s1, t0); glVertex3f(w, 0.0f, front);
    glTexCoord2f(s1, t1); glVertex3f(w, h, front);
    glTexCoord2f(s0, t1); glVertex3f(0.0f, h, front);
    glEnd();
  }

  // Mirrored in x on the box, so the tile reads upright once the box has turned half a turn.
  glBindTexture(GL_TEXTURE_2D, demoResources.mainSceneTexture);
  if (parts.back) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(s0, t0); glVertex3f(w, 0.0f, rear);
    glTexCoord2f(s1, t0); glVertex3f(0.0f, 0.0f, rear);
    glTexCoord2f(s1, t1); glVertex3f(0.0f, h, rear);
    glTexCoord2f(s0, t1); glVertex3f(w, h, rear);
    glEnd();
  }

  glDisable(GL_TEXTURE_2D);
  glColor4f(g.sideGrey, g.sideGrey, g.sideGrey, 1.0f);
  if (!parts.sides) {
    // The current normal as the last side would leave it.
    glNormal3f(0.0f, -1.0f, 0.0f);
    return;
  }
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
  const WallGeometry g = wallGeometry();
  BoxPose poses[25];
  wallPoses(g, demoResources.wallColumnDelays, elapsedMs, poses);
  const bool flat = wallRestsFlat(poses);
  // Resting flat, the faces toward the eye tile the view edge to edge and no pixel is drawn
  // twice, so the depth test could turn no fragment away: it is neither cleared nor tested.
  glClearColor(0.5f * 119.0f / 255.0f, 0.2f * 136.0f / 255.0f, 0.2f * 153.0f / 255.0f, 1.0f);
  if (flat) {
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glFrontFace(GL_CCW);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);

  for (int col = 0; col < 5; ++col) {
    for (int row = 0; row < 5; ++row) {
      const BoxPose& p = poses[col * 5 + row];
      drawBox(g, p, col, row, boxParts(p, flat));
    }
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
}
