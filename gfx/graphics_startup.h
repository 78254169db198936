#pragma once
// Graphics start-up: every resource of demoResources, the fixed GL state, then the frame clock.
#include <cstdint>

// Creates every graphics resource with the final context current and starts the frame clock last,
// so demo time 0 is the end of start-up. Returns false after reporting a fault that would make
// the show unusable (an image that does not decode, missing entry points, a shader program that
// does not build).
bool startGraphics();

// Looks up the uniform locations of the four programs in demoResources and sets their samplers;
// start-up does it once, and again whoever replaces a program.
void lookUpProgramUniforms();

// The 25 box delays of the wall: the runtime generator seeded with 611, each draw r giving
// ((r mod 125) div 3) x 3. Leaves the generator after the 25th draw.
void fillWallColumnDelays(int32_t delays[25]);
