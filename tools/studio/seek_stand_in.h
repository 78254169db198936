#pragma once
// Playing the song from a chosen frame, until the player offers it itself: the song is mixed and
// thrown away up to the frame, then played from there on the installed device.
#include <cstdint>

struct Module;

// Plays song on the installed device from stereo frame `frame` on, as playModule plays it from 0;
// position queries then describe what is heard from that frame on. False without a device.
bool playModuleFrom(Module* song, uint32_t frame);
