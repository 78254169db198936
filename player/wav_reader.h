#pragma once
// Reads back 44,100 Hz, 16-bit, stereo PCM WAV files: the writer's own, and others whose chunks
// stand in any order around the sound.
#include <cstdint>
#include <string>
#include <vector>

// Fills frames with the file's interleaved (left, right) frames. False, with frames empty and the
// reason in error, when the file cannot be read, is cut short or holds sound of another format.
bool readWavFile(const char* path, std::vector<int16_t>& frames, std::string& error);
