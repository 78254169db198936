#pragma once
// Drivers that build fixed-function and blending variants lazily would stall the first frame of
// the show; composing a few frames during start-up moves that cost before demo time 0.

// Composes frames at representative moments of the show (boot screen, turning wall, main scene
// with a kick, exit screen) with their kick and quit states, then restores what they touched:
// the frame time, kick and quit records, the text cursor, the GL state and bindings. The runtime
// generator, which has only seed and draw, is not saved but seeded again as start-up seeds it,
// and the wall's 25 draws replayed: that leaves it where graphics start-up left it. Starts the
// frame clock again last, so demo time 0 is the end of the warm-up. Requires the state graphics
// start-up leaves.
void warmUpFrames();
