#pragma once
// The main scene pass: shader background, logo with kick flash and glow, glint bar, anti-aliased
// cube inset, greetings, title, letterbox and sweeping lines, and the exit screen while quitting.
#include <cstdint>

// The timed values of the pass, each a pure function of t (and of the kick envelope where noted).

// Opacity of the logo: fades in between 29,700 and 30,500 ms.
float logoAlpha(int32_t t);
// Top edge of the logo: rests at y 103, rises to y 38 between 35,700 and 37,700 ms.
float logoTop(int32_t t);
// Opacity of the orange glow: a sine pulse of about 1,257 ms scaled by the logo's opacity.
double glowAlpha(int32_t t);
// Top edge of the glint bar: waits at y -69, slides to y 269 between 35,700 and 38,700 ms.
float glintTop(int32_t t);
// Opacity of the title: 0.8 while shown, fading in over 24,700..25,700 and out over 27,700..28,700.
float titleAlpha(int32_t t);

// Where the two sweeping lines end at t: the top one runs from x 0 to topEnd, the bottom one from
// bottomStart to x 640; both truncated toward zero.
struct SweepLines {
  int topEnd;
  int bottomStart;
};
SweepLines sweepLines(int32_t t);

// Draws the main scene for elapsedMs into the bound target and performs the lighting set-up the
// box wall relies on; leaves blending on, clockwise front faces, the depth test on and lighting off.
void drawMainScene();
// drawMainScene for a frame on the window: the same colours in the target, drawn with less work;
// only the target's alpha, which no later pass shows, may differ.
void drawShownMainScene();
// What drawMainScene gives while quitRequested is set, drawn with less work: the exit screen
// over the bound target and the state the whole pass leaves.
void drawQuittingMainScene();
// For a frame that shows none of the main scene: draws nothing, sets the state the
// pass leaves (the box wall's lighting set-up included) and moves the text cursor as the exit
// screen's typed lines would while quitting.
void leaveMainSceneStateOnly();
