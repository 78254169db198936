#pragma once
// The cube view pass: the ray-marched cube rendered into the 250x190 cubeViewTexture, which the
// main scene shows as an inset.
#include <cstdint>

#include "scenes/demo_state.h"

struct NeonColor {
  int red, green, blue;
};
// The cube's colour per neonIndex; each channel is sent divided by 256.
extern const NeonColor neonColors[3];

// The damped sideways swing after the kick at k: 1 at k + 40, -0.5 at k + 120, 0.25 at k + 280,
// 0 from k + 470; always 0 before 23,000 ms.
float cubeKick(int32_t t, int32_t k);
// How far the cube sits inside its inset: 1 until 35,700 ms, easing to 0 by 38,700 ms.
float move(int32_t t);

// False while the cube waits outside its view (until the slide begins at 35,700 ms): the pass
// then leaves every pixel transparent black, which the inset blends to no change.
bool cubeInView(int32_t t);
// The values renderCubeView sends to the cube program's uniforms.
struct CubeUniforms {
  float time, kick, kick2, move;
  float neon[3];
};
// Uniform values at elapsedMs for the kick record; reads the globals through kickPulse.
CubeUniforms cubeUniforms();

// Renders the cube into cubeViewTexture through flatTarget for elapsedMs and kickSync; leaves
// framebuffer 0, the 640x480 2D view, counter-clockwise front faces, blending off and program 0.
void renderCubeView();
// For a frame that shows none of the cube view: draws nothing and leaves the state renderCubeView
// would.
void leaveCubeViewStateOnly();
