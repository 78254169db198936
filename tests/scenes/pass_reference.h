#pragma once
// Literal drawings of the cube view, the box wall and the main scene's backdrop with the cube
// inset, written out step by step from their definitions with their own GL state, for comparing
// the passes' pictures bit for bit on the same driver. Each leaves the GL state as it found it.
#include <cstdint>

#include "tests/support/gl_test_support.h"

// A 640x480 test target with a depth renderbuffer of its own, as the wall needs.
TestTarget createDepthTestTarget();

// A 250x190 test target filtered linearly, as the demo's render textures are sampled.
TestTarget createCubeViewTestTarget();

// The cube program over the whole 250x190 target, cleared to opaque black first.
struct CubeInputs {
  float time, kick, kick2, move;
  float neon[3];
};
void drawReferenceCubeView(const TestTarget& target, const CubeInputs& inputs);

// The 25 boxes at t with the given delay entries, mapping `front` and `back` (640x480 pictures).
void drawReferenceWall(const TestTarget& target, int32_t t, const int32_t delays[25], GLuint front,
                       GLuint back);

// The main scene once the logo and the glint bar have come to rest (from 38,701 ms), at a moment
// when no title or greeting letter shows: the backdrop, the logo with its kick flash and glow, the
// glint bar and `cubeView` through the anti-aliasing program at x 390-640, y 230-420, all blended
// over opaque black, then the letterbox and the finished sweep lines.
struct MainSceneInputs {
  int32_t t;
  float backgroundKick;  // the background program's kick
  float flash;           // added to the logo's red, green and blue
  float glowAlpha;
};
void drawReferenceRestingMainScene(const TestTarget& target, const MainSceneInputs& inputs, GLuint cubeView);
