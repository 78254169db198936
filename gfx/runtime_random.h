#pragma once
// The C runtime's linear congruential generator, reproduced so every platform draws the same
// sequence: state = state * 214013 + 2531011 (mod 2^32); a draw returns bits 16..30 (0..32767).

void seedRuntimeRandom(unsigned int seed);
int drawRuntimeRandom();
