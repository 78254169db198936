#pragma once
// The module player's public face: load the embedded song, play it on the audio device, and ask
// which order, row and channel-0 instrument are being heard. Failures are reported by a false or
// null result, never by a message.
#include <cstdint>

struct Module;

// Installs the file callbacks that serve the embedded song from memory; precedes loadModule.
void installModuleFileCallbacks();
// Parses the song through the installed callbacks; null when it cannot be opened or is rejected.
Module* loadModule();
// Starts output from the beginning (pre-mixing about two seconds first); false without a device.
bool playModule(Module* song);
// Starts output at stereo frame `frame` of the song, as if it had played from the beginning that
// long (playModule is playModuleFrom at frame 0); the position queries count from there.
bool playModuleFrom(Module* song, uint32_t frame);
// The song frame being heard now: the start frame plus what the device has played; 0 when nothing
// plays. A pause is this frame, a stop, and later playModuleFrom at the same frame.
uint32_t getModuleFrame(Module* song);
// Stops output and releases the device and the player's buffers; always true.
bool stopModule();
// Stops output and frees the song with everything it owns; false for a null song.
bool freeModule(Module* song);
// Position of the audio being heard now; 0 before playback, after a stop, or for a null song.
int getModuleOrder(Module* song);
int getModuleRow(Module* song);
int getModuleTimeMs(Module* song);
// Instrument byte (0..128) of channel 0's cell at the heard order and row; the song must be loaded.
int getChannel0Instrument(Module* song);
