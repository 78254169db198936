#pragma once
// Writes 44,100 Hz, 16-bit, stereo PCM as a WAV file, either in one call or streamed in pieces.
// A file that could not be written completely is removed, so no partial file is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct WavWriter {
  std::FILE* file = nullptr;
  std::string path;
  uint64_t dataBytes = 0;
  bool created = false;  // the file is ours to remove
  bool failed = false;
};

// Creates path and writes a header whose sizes finishWavWriter fills in; false when it cannot be created.
bool openWavWriter(WavWriter& writer, const char* path);
// Appends frameCount interleaved (left, right) frames; false once any write has failed.
bool appendWavFrames(WavWriter& writer, const int16_t* frames, size_t frameCount);
// Fixes the header sizes and closes the file; on any earlier or present failure removes it and returns false.
bool finishWavWriter(WavWriter& writer);
// Closes and removes the file being written.
void abandonWavWriter(WavWriter& writer);
// Writes frameCount interleaved stereo frames to path in one go; false (and no file) on failure.
bool writeWavFile(const char* path, const int16_t* frames, size_t frameCount);
