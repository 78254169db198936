#pragma once
// The mock crash screen that covers the main scene while the program is quitting.
#include <cstdint>

// Draws the black screen, the blinking red frame and the two typed red lines over the bound target;
// moves the boot screen's text cursor through typedText.
void drawExitScreen();
// Moves the text cursor as drawExitScreen's typed lines would, drawing nothing.
void exitScreenCursor();

// True when the red frame shows at elapsedMs: the second half of every demo-clock second.
bool exitFrameShown(int32_t elapsedMs);
