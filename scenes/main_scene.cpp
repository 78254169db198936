#include "scenes/main_scene.h"

#include <cmath>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"
#include "scenes/cube_view.h"
#include "scenes/demo_state.h"
#include "scenes/exit_screen.h"
#include "scenes/text.h"
#include "scenes/timeline_curves.h"

namespace {

struct Rgb {
  float red, green, blue;
};
const Rgb textColour = {211.0f / 255.0f, 239.0f / 255.0f, 244.0f / 255.0f};
const Rgb glowOrange = {255.0f / 255.0f, 165.0f / 255.0f, 58.0f / 255.0f};
const Rgb lineColour = {119.0f / 255.0f, 135.0f / 255.0f, 129.0f / 255.0f};

float ramp(int32_t startMs, int32_t endMs, int32_t t) {
  return smoothRamp(static_cast<float>(startMs), static_cast<float>(endMs), static_cast<float>(t));
}

// A screen quad with the texture's t = 1 row along its top edge.
void texturedQuad(float width, float height) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f); glVertex2f(0.0f, 0.0f);
  glTexCoord2f(1.0f, 1.0f); glVertex2f(width, 0.0f);
  glTexCoord2f(1.0f, 0.0f); glVertex2f(width, height);
  glTexCoord2f(0.0f, 0.0f); glVertex2f(0.0f, height);
  glEnd();
}

void plainQuad(float width, float height) {
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(width, 0.0f);
  glVertex2f(width, height);
  glVertex2f(0.0f, height);
  glEnd();
}

// A 640x6 band from `topAlpha` black at its upper edge to `bottomAlpha` black at its lower edge.
void fadeBand(float topAlpha, float bottomAlpha) {
  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, topAlpha); glVertex2f(0.0f, 0.0f);
  glColor4f(0.0f, 0.0f, 0.0f, topAlpha); glVertex2f(640.0f, 0.0f);
  glColor4f(0.0f, 0.0f, 0.0f, bottomAlpha); glVertex2f(640.0f, 6.0f);
  glColor4f(0.0f, 0.0f, 0.0f, bottomAlpha); glVertex2f(0.0f, 6.0f);
  glEnd();
}

// Step 1: the state every step after relies on.
void setCommonState() {
  glLoadIdentity();
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHT0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glFrontFace(GL_CW);
}

void drawBackground(int32_t t) {
  glTranslatef(0.0f, 60.0f, 0.0f);
  glEntryPoints.glUseProgram(demoResources.backgroundProgram);
  glBindTexture(GL_TEXTURE_2D, demoResources.nameTileTexture);
  glEntryPoints.glUniform1f(demoResources.backgroundTimeLocation, t * 0.0001f);
  glEntryPoints.glUniform1f(demoResources.backgroundKickLocation, static_cast<float>(kickPulse(640)));
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_MULTISAMPLE);
  texturedQuad(640.0f, 360.0f);
  glDisable(GL_MULTISAMPLE);
  glEntryPoints.glUseProgram(0);
}

// Colour material and two-sided lighting for the box wall later in the frame; nothing is drawn.
void setUpWallLighting() {
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

// Keeps drawing to the window pixels where a texturedQuad of `width` x `height` at (`left`, `top`)
// can show a texel of `ink`, two pixels to spare for the rounding of the nearest texel's choice.
// texturedQuad lays texture row r at quad heights height * (1 - (r + 1) / rows) to height * (1 - r / rows),
// and the target's rows count up from its bottom.
void scissorToInk(const TexelRect& ink, const ImageInk& image, float left, float top, float width, float height) {
  if (ink.endColumn <= ink.firstColumn) {
    glScissor(0, 0, 0, 0);
    return;
  }
  const double x0 = left + width * static_cast<double>(ink.firstColumn) / image.width;
  const double x1 = left + width * static_cast<double>(ink.endColumn) / image.width;
  const double y0 = 480.0 - (top + height * (1.0 - static_cast<double>(ink.firstRow) / image.height));
  const double y1 = 480.0 - (top + height * (1.0 - static_cast<double>(ink.endRow) / image.height));
  const int spare = 2;
  const int firstX = static_cast<int>(std::floor(x0)) - spare;
  const int firstY = static_cast<int>(std::floor(y0)) - spare;
  glScissor(firstX, firstY, static_cast<int>(std::ceil(x1)) + spare - firstX,
            static_cast<int>(std::ceil(y1)) + spare - firstY);
}

// Where a logo texel's alpha is 0 the blend keeps the pixel as it is, so only the logo's inked
// rectangle is drawn. The glow adds its colour times its alpha: where a texel's colour is 0 it adds
// nothing to the colour, only to the target's alpha, which no later pass shows; so it is cut to its
// coloured rectangle only when the frame is drawn for the window.
void drawLogo(int32_t t, bool forWindow) {
  const ImageInk& logoInk = demoResources.logoInk;
  const ImageInk& glowInk = demoResources.logoGlowInk;
  const float top = logoTop(t);
  glEnable(GL_SCISSOR_TEST);
  scissorToInk(logoInk.alpha, logoInk, 51.0f, top, 538.0f, 265.0f);
  const float alpha = logoAlpha(t);
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(51.0f, logoTop(t), 0.0f);
  glBindTexture(GL_TEXTURE_2D, demoResources.logoTexture);
  // Each kick adds up to half a step of white to the logo's colour; alpha is untouched.
  const float flash = static_cast<float>(0.5 * kickPulse(420));
  glEntryPoints.glSecondaryColor3f(flash, flash, flash);
  glEnable(GL_COLOR_SUM);
  texturedQuad(538.0f, 265.0f);
  glDisable(GL_COLOR_SUM);

  if (forWindow) {
    scissorToInk(glowInk.colour, glowInk, 51.0f, top, 538.0f, 265.0f);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(glowOrange.red, glowOrange.green, glowOrange.blue, static_cast<float>(glowAlpha(t)));
  glBindTexture(GL_TEXTURE_2D, demoResources.logoGlowTexture);
  texturedQuad(538.0f, 265.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (forWindow) glDisable(GL_SCISSOR_TEST);
}

void drawGlint(int32_t t) {
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glTranslatef(0.0f, glintTop(t), 0.0f);
  glBindTexture(GL_TEXTURE_2D, demoResources.glintTexture);
  glColor4f(1.0f, 0.5f, 0.9f, 0.3f);
  texturedQuad(17.0f, 124.0f);
}

void drawCubeInset() {
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glTranslatef(390.0f, 230.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, demoResources.cubeViewTexture);
  glDisable(GL_MULTISAMPLE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEntryPoints.glUseProgram(demoResources.fxaaProgram);
  texturedQuad(250.0f, 190.0f);
  glEntryPoints.glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

void drawLetterbox() {
  glTranslatef(0.0f, 61.0f, 0.0f);
  glEnable(GL_BLEND);
  fadeBand(1.0f, 0.0f);
  glLoadIdentity();
  // Opaque black blends to itself over anything, so the bars are written without blending.
  glDisable(GL_BLEND);
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  plainQuad(640.0f, 61.0f);
  glTranslatef(0.0f, 420.0f, 0.0f);
  plainQuad(640.0f, 60.0f);
  glLoadIdentity();
  glTranslatef(0.0f, 414.0f, 0.0f);
  glEnable(GL_BLEND);
  fadeBand(0.0f, 1.0f);
}

void drawSweepLines(int32_t t) {
  glLoadIdentity();
  // Half a pixel in, so one-pixel lines land on pixel centres.
  glTranslatef(0.5f, 0.5f, 0.0f);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor4f(lineColour.red, lineColour.green, lineColour.blue, 1.0f);
  const SweepLines ends = sweepLines(t);
  glBegin(GL_LINES);
  glVertex2i(0, 60);
  glVertex2i(ends.topEnd, 60);
  glVertex2i(ends.bottomStart, 420);
  glVertex2i(640, 420);
  glEnd();
}

// The state the pass hands on when none of its picture is drawn: what setCommonState and the
// lighting set-up leave, and what the drawing between them would (multisampling and lighting off,
// the 640x480 2D view), so the passes after find the frame as the full drawing leaves it.
void setHandedOnState() {
  setCommonState();
  setUpWallLighting();
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_LIGHTING);
  setup2DView(640, 480);
}

}  // namespace

float logoAlpha(int32_t t) { return ramp(29700, 30500, t); }

float logoTop(int32_t t) { return 38.0f + 65.0f * (1.0f - ramp(35700, 37700, t)); }

double glowAlpha(int32_t t) {
  return 0.82 * (std::sin(0.005 * t) + 1.0) / 2.0 * static_cast<double>(logoAlpha(t));
}

float glintTop(int32_t t) { return 269.0f - 338.0f * (1.0f - ramp(35700, 38700, t)); }

float titleAlpha(int32_t t) {
  // The window is rounded to single precision before it is scaled.
  const float window = ramp(24700, 25700, t) * (1.0f - ramp(27700, 28700, t));
  return 0.8f * window;
}

SweepLines sweepLines(int32_t t) {
  const float r = ramp(2000, 5000, t);
  return SweepLines{static_cast<int>(640.0f * r), static_cast<int>(640.0f - 640.0f * r)};
}

namespace {

void drawScene(bool forWindow) {
  const int32_t t = elapsedMs;
  setCommonState();
  drawBackground(t);
  setUpWallLighting();
  setup2DView(640, 480);
  // At opacity 0 the logo and its glow blend to exactly what is already there, so they are left
  // out; the steps after set every state they would have left.
  if (logoAlpha(t) > 0.0f) drawLogo(t, forWindow);
  drawGlint(t);
  if (cubeInView(t)) {
    drawCubeInset();
  } else {
    // An inset of transparent black changes no pixel; only the state it leaves is set.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
  }

  glLoadIdentity();
  drawGreetingPages();
  // The title is drawn only while it can be seen, for the same reason as the logo.
  const float title = titleAlpha(t);
  if (title > 0.0f) {
    glColor4f(textColour.red, textColour.green, textColour.blue, title);
    drawTitle();
  }

  drawLetterbox();
  drawSweepLines(t);

  glDisable(GL_DEPTH_TEST);
  if (quitRequested) drawExitScreen();
  glEnable(GL_DEPTH_TEST);
}

}  // namespace

void drawMainScene() { drawScene(false); }

void drawShownMainScene() { drawScene(true); }

void drawQuittingMainScene() {
  // The exit screen starts with an opaque black quad over the whole target, which leaves no trace
  // of anything drawn before it: only the state that drawing would hand on is set.
  setHandedOnState();
  drawExitScreen();
  glEnable(GL_DEPTH_TEST);
}

void leaveMainSceneStateOnly() {
  setHandedOnState();
  glEnable(GL_DEPTH_TEST);
  if (quitRequested) exitScreenCursor();
}
