/*
 * Draws literal reference pictures of three passes into test targets: the cube view, the main
 * scene at rest and the box wall. Each draw function opens with beginReference and closes with
 * endReference, so its GL changes are pushed and popped around the drawing. The two create
 * functions make targets for the wall's depth testing and for sampling the cube view with linear
 * filtering. The wall is a 5 by 5 grid of boxes, each timed by smoothRamp curves shifted by its
 * own column delay.
 */
#include "tests/scenes/pass_reference.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/timeline_curves.h"

namespace {

// Saves the attribute state and both matrices, binds the target and sets its viewport.
void beginReference(const TestTarget& target) {
  // Matrices, the framebuffer binding and the current program are not attribute state, so the
  // matrices get their own pushes here and endReference sets the binding and program to 0 itself.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
}

// Must pair with beginReference; it pops each matrix stack in its own mode before glPopAttrib
// restores the rest.
void endReference() {
  glEntryPoints.glUseProgram(0);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

// Pixel space of the target: origin top left, y down.
void pixelProjection(const TestTarget& target) {
  glMatrixMode(GL_PROJECTION);
  // Multiplies onto the identity loaded by beginReference, so it must follow it directly; bottom =
  // height and top = 0 flip y, so on 640 by 480 the point (0, 0) is the top left pixel.
  glOrtho(0.0, target.width, target.height, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

GLint uniform(GLuint program, const char* name) { return glEntryPoints.glGetUniformLocation(program, name); }

// (0, 0)-(w, h) clockwise on screen, texture coordinate t = 1 at the top edge.
void screenQuad(float w, float h) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(w, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(w, h);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, h);
  glEnd();
}

// The wall's sizes: the tangent of 30 degrees taken with 3.145 for a half turn gives a wall a
// hair larger than the view at distance 5.
constexpr float halfWidth = 3.8540511f;
constexpr float halfHeight = 2.8905382f;
// Five boxes span the wall exactly: 5 × 1.5416205 = 7.7081025 = 2 × halfWidth, and 5 × 1.1562153 =
// 2 × halfHeight.
constexpr float boxWidth = 1.5416205f;
constexpr float boxHeight = 1.1562153f;
// A fully lifted box comes 3.083 units toward the viewer; at rest the box centre sits half a box
// deeper than 5, which puts its front face at depth 5.
constexpr double liftDistance = 2.0 * static_cast<double>(boxWidth);
constexpr double restDepth = static_cast<double>(boxWidth) / 2.0 + 5.0;

// Each delay entry shifts the box's timing by 40 ms: entry 3 gives d = 120, so lift runs
// 18820–19320, sink 19820–20320 and the turn 19070–20070. fly = lift × (1 − sink) rises and falls
// back to 0.
void referenceBox(int col, int row, int32_t delayEntry, int32_t t, GLuint front, GLuint back) {
  const float now = static_cast<float>(t);
  const int32_t d = 40 * delayEntry;
  const float lift = smoothRamp(static_cast<float>(18700 + d), static_cast<float>(19200 + d), now);
  const float sink = smoothRamp(static_cast<float>(19700 + d), static_cast<float>(20200 + d), now);
  const float fly = lift * (1.0f - sink);
  const float angle = smoothRamp(static_cast<float>(18950 + d), static_cast<float>(19950 + d), now) * 180.0f;
  const float w = boxWidth, h = boxHeight, z = boxWidth / 2.0f;

  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(col * boxWidth - halfWidth, row * boxHeight - halfHeight,
               static_cast<float>(fly * liftDistance - restDepth));
  glTranslatef(w / 2.0f, h / 2.0f, 0.0f);
  // Rotated about the box centre by the surrounding translations; at the end of the turn it has
  // gone 180 degrees about y and 360 about x, which leaves the back face toward the viewer.
  glRotatef(angle, 0.0f, 1.0f, 0.0f);
  glRotatef(2.0f * angle, 1.0f, 0.0f, 0.0f);
  glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);

  // Each box shows a fifth of the texture on each axis, e.g. column 2, row 1 samples s 0.4–0.6 and
  // t 0.2–0.4.
  const float s0 = col * 0.2f, s1 = (col + 1) * 0.2f, t0 = row * 0.2f, t1 = (row + 1) * 0.2f;
  glBindTexture(GL_TEXTURE_2D, front);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(s0, t0);
  glVertex3f(0.0f, 0.0f, z);
  glTexCoord2f(s1, t0);
  glVertex3f(w, 0.0f, z);
  glTexCoord2f(s1, t1);
  glVertex3f(w, h, z);
  glTexCoord2f(s0, t1);
  glVertex3f(0.0f, h, z);
  glEnd();

  // The back face's corners run in mirrored order, so after the half turn about y its texture
  // reads left to right like the front.
  glBindTexture(GL_TEXTURE_2D, back);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, -1.0f);
  glTexCoord2f(s0, t0);
  glVertex3f(w, 0.0f, -z);
  glTexCoord2f(s1, t0);
  glVertex3f(0.0f, 0.0f, -z);
  glTexCoord2f(s1, t1);
  glVertex3f(0.0f, h, -z);
  glTexCoord2f(s0, t1);
  glVertex3f(w, h, -z);
  glEnd();

  // The four sides are untextured grey, lit through colour material like the faces.
  glDisable(GL_TEXTURE_2D);
  const float grey = 129.0f / 255.0f;
  glColor4f(grey, grey, grey, 1.0f);
  struct Side {
    float nx, ny;
    float corners[4][3];
  };
  const Side sides[4] = {
      {1, 0, {{w, 0, z}, {w, 0, -z}, {w, h, -z}, {w, h, z}}},
      {-1, 0, {{0, 0, -z}, {0, 0, z}, {0, h, z}, {0, h, -z}}},
      {0, 1, {{0, h, z}, {w, h, z}, {w, h, -z}, {0, h, -z}}},
      {0, -1, {{w, 0, z}, {0, 0, z}, {0, 0, -z}, {w, 0, -z}}},
  };
  glBegin(GL_QUADS);
  for (const Side& side : sides) {
    glNormal3f(side.nx, side.ny, 0.0f);
    for (const auto& c : side.corners) glVertex3f(c[0], c[1], c[2]);
  }
  glEnd();
}

}  // namespace

// The renderbuffer is attached to whatever framebuffer is bound at that point, so this relies on
// createTestTarget leaving the new target bound; the wall's depth test needs this buffer.
TestTarget createDepthTestTarget() {
  TestTarget target = createTestTarget(640, 480);
  GLuint depth = 0;
  glEntryPoints.glGenRenderbuffers(1, &depth);
  glEntryPoints.glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glEntryPoints.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, 640, 480);
  glEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return target;
}

// Linear filtering matches how the inset samples the cube view in the main scene reference.
TestTarget createCubeViewTestTarget() {
  TestTarget target = createTestTarget(250, 190);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return target;
}

// The cube program computes every pixel; the quad only covers the 250 by 190 target, with blending
// and culling off so its output is written unchanged.
void drawReferenceCubeView(const TestTarget& target, const CubeInputs& inputs) {
  beginReference(target);
  pixelProjection(target);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const GLuint program = demoResources.cubeProgram;
  glEntryPoints.glUseProgram(program);
  glEntryPoints.glUniform1f(uniform(program, "time"), inputs.time);
  glEntryPoints.glUniform1f(uniform(program, "kick"), inputs.kick);
  glEntryPoints.glUniform1f(uniform(program, "kick2"), inputs.kick2);
  glEntryPoints.glUniform1f(uniform(program, "move"), inputs.move);
  glEntryPoints.glUniform3f(uniform(program, "neon"), inputs.neon[0], inputs.neon[1], inputs.neon[2]);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(250.0f, 0.0f);
  glVertex2f(250.0f, 190.0f);
  glVertex2f(0.0f, 190.0f);
  glEnd();
  endReference();
}

void drawReferenceWall(const TestTarget& target, int32_t t, const int32_t delays[25], GLuint front,
                       GLuint back) {
  beginReference(target);
  glMatrixMode(GL_PROJECTION);
  // 60 degrees vertical field at a 4:3 aspect, matching the wall sizes above.
  gluPerspective(60.0, 640.0f / 480.0f, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClearColor(0.5f * 119.0f / 255.0f, 0.2f * 136.0f / 255.0f, 0.2f * 153.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  // Light 0 and the material keep GL's defaults: a white light along the view, ambient 0.2.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  // Two-sided lighting keeps the back faces lit by their own normals once the boxes turn.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (int col = 0; col < 5; ++col) {
    // Delays are read column-major: box (col, row) takes entry col × 5 + row.
    for (int row = 0; row < 5; ++row) referenceBox(col, row, delays[col * 5 + row], t, front, back);
  }
  endReference();
}

// Layers are drawn back to front: backdrop, logo, glow, glint bar, inset and letterbox, each
// blended over the layers before it.
void drawReferenceRestingMainScene(const TestTarget& target, const MainSceneInputs& inputs, GLuint cubeView) {
  beginReference(target);
  pixelProjection(target);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Backdrop: the program paints the band from rows 60 to 420.
  const GLuint background = demoResources.backgroundProgram;
  glEntryPoints.glUseProgram(background);
  // Same time unit as cubeInputs: 56200 ms becomes 5.62.
  glEntryPoints.glUniform1f(uniform(background, "time"), inputs.t * 0.0001f);
  glEntryPoints.glUniform1f(uniform(background, "kick"), inputs.backgroundKick);
  glBindTexture(GL_TEXTURE_2D, demoResources.nameTileTexture);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The band starts at row 60 and is 360 rows high, so it ends at row 420.
  glTranslatef(0.0f, 60.0f, 0.0f);
  screenQuad(640.0f, 360.0f);
  glEntryPoints.glUseProgram(0);

  // Logo at rest with its top at y 38, brightened by the kick, then its glow added on top.
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(51.0f, 38.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, demoResources.logoTexture);
  // With colour sum on, the secondary colour is added to the textured logo; a flash of 0.5 adds
  // half a step of white.
  glEntryPoints.glSecondaryColor3f(inputs.flash, inputs.flash, inputs.flash);
  glEnable(GL_COLOR_SUM);
  screenQuad(538.0f, 265.0f);
  glDisable(GL_COLOR_SUM);
  // Additive blending for the glow, then back to ordinary alpha blending for the layers after it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(1.0f, 165.0f / 255.0f, 58.0f / 255.0f, inputs.glowAlpha);
  glBindTexture(GL_TEXTURE_2D, demoResources.logoGlowTexture);
  screenQuad(538.0f, 265.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Glint bar at rest against the left edge.
  glLoadIdentity();
  glTranslatef(0.0f, 269.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, demoResources.glintTexture);
  glColor4f(1.0f, 0.5f, 0.9f, 0.3f);
  screenQuad(17.0f, 124.0f);

  // The cube inset, one texel per pixel against the right edge.
  glLoadIdentity();
  // 390 + 250 = 640 and 230 + 190 = 420, so the inset touches the right edge and the bottom of the
  // band.
  glTranslatef(390.0f, 230.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, cubeView);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEntryPoints.glUseProgram(demoResources.fxaaProgram);
  screenQuad(250.0f, 190.0f);
  glEntryPoints.glUseProgram(0);

  // Letterbox: 6-row fades to black at the inner edges of the band, opaque black above row 61
  // and from row 420, then the finished sweep lines as one-row quads on rows 60 and 420.
  glDisable(GL_TEXTURE_2D);
  glLoadIdentity();
  const auto fade = [](float top, float topAlpha, float bottomAlpha) {
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, topAlpha);
    glVertex2f(0.0f, top);
    glVertex2f(640.0f, top);
    glColor4f(0.0f, 0.0f, 0.0f, bottomAlpha);
    glVertex2f(640.0f, top + 6.0f);
    glVertex2f(0.0f, top + 6.0f);
    glEnd();
  };
  // Order matters under blending: the fades sit inside the band at rows 61–67 and 414–420, the
  // opaque bars cover everything outside it, and the one-row lines are drawn last, over the bars.
  fade(61.0f, 1.0f, 0.0f);
  drawTestQuad(0, 0, 0.0f, 0.0f, 640.0f, 61.0f, 0.0f, 0.0f, 0.0f);
  drawTestQuad(0, 0, 0.0f, 420.0f, 640.0f, 480.0f, 0.0f, 0.0f, 0.0f);
  fade(414.0f, 0.0f, 1.0f);
  const float line[3] = {119.0f / 255.0f, 135.0f / 255.0f, 129.0f / 255.0f};
  drawTestQuad(0, 0, 0.0f, 60.0f, 640.0f, 61.0f, line[0], line[1], line[2]);
  drawTestQuad(0, 0, 0.0f, 420.0f, 640.0f, 421.0f, line[0], line[1], line[2]);
  endReference();
}
