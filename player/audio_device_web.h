#pragma once
// What the browser's program asks of its audio device beyond the device contract.

// Has the player mix every block the worklet has played since the last call (through the refill it
// handed the device at start) and hands the new ones on; the device's timer calls it too. Called before each frame, so the kicks read the position the audio
// clock gives at that frame. Does nothing while no song plays.
void webMixAhead();
