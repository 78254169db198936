#include <cmath>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {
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

float logoAlpha(int32_t t) { return ramp(29700, 30500, t); }

float logoTop(int32_t t) { return 38.0f + 65.0f * (1.0f - ramp(35700, 37700, t)); }

double glowAlpha(int32_t t) {
  return 0.82 * (std::sin(0.005 * t) + 1.0) / 2.0 * static_cast<double>(logoAlpha(t));
}

float glintTop(int32_t t) { return 269.0f - 338.0f * (1.0f - ramp(35700, 38700, t)); }

float titleAlpha(int32_t t) {
  const float window = ramp(24700, 25700, t) * (1.0f - ramp(27700, 28700, t));
  return 0.8f * window;
}

struct SweepLines {
  int topEnd;
  int bottomStart;
};

SweepLines sweepLines(int32_t t) {
  const float r = ramp(2000, 5000, t);
  return SweepLines{static_cast<int>(640.0f * r), static_cast<int>(640.0f - 640.0f * r)};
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

void drawLogo(int32_t t) {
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

  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(glowOrange.red, glowOrange.green, glowOrange.blue, static_cast<float>(glowAlpha(t)));
  glBindTexture(GL_TEXTURE_2D, demoResources.logoGlowTexture);
  texturedQuad(538.0f, 265.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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

}  // namespace

void drawMainScene() {
  const int32_t t = elapsedMs;

  glLoadIdentity();
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHT0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glFrontFace(GL_CW);

  drawBackground(t);
  setUpWallLighting();
  setup2DView(640, 480);
  // At opacity 0 the logo and its glow blend to exactly what is already there, so they are left
  // out; the steps after set every state they would have left.
  if (logoAlpha(t) > 0.0f) drawLogo(t);
  drawGlint(t);
  drawCubeInset();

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

}  // namespace reference
