#pragma once
// The reference composer's passes, the drawing helpers they share and the curves they all use;
// see reference_composer.h.
#include <cstdint>

#include "gfx/gl_api.h"

namespace reference {

void setup2DView(int width, int height);
void setupPerspectiveView();

void renderCubeView();
// Expect flatTarget bound with their texture attached and cleared, as the composer leaves it.
void drawMainScene();
void drawBootScreen();
void drawBoxWall();
void drawCrtPass();

void drawExitScreen();

void typedText(int x, int y, const char* text, int startMs);
void drawTitle();
void drawGreetingPages();

// Cosine ease from 0 at startMs to 1 at endMs, in single precision, with 3.145 for pi.
float smoothRamp(float startMs, float endMs, float t);
// 60 ms attack after the latest kick, release until lastKickMs + releaseMs; 0..1.
double kickPulse(int32_t releaseMs);

}  // namespace reference
