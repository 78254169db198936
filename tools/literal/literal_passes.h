#pragma once
// The reference's passes and the drawing helpers they share; see literal_frame.h.
#include <cstdint>

#include "gfx/gl_api.h"

namespace literal {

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

}  // namespace literal
