#pragma once
// Creates every graphics resource with the final context current and starts the frame clock last,
// so demo time 0 is the end of start-up. Returns false after reporting a fault that would make
// the show unusable (missing entry points, a shader that does not build).
bool startGraphics();
