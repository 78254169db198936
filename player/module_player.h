#pragma once
// The one player instance: installed file callbacks, the current song, the channel and voice tables,
// and the output side (ring, blocks, position records, the mixing thread and its flags).
#include <atomic>
#include <cstdint>
#include <thread>

#include "player/audio_device.h"
#include "player/channel.h"
#include "player/file_access.h"
#include "player/mixer.h"
#include "player/module.h"

// Where the song stood after the last tick that started within a block.
struct PositionRecord {
  uint8_t order;
  uint8_t row;
  int32_t timeMs;
};

struct ModulePlayer {
  ModuleFileCallbacks fileCallbacks;
  Module* song;  // the playing song, null when idle
  Channel channels[channelCapacity];
  Voice voices[voiceCount];

  // Output side.
  const AudioDevice* device;
  bool deviceOpen;
  int32_t blockLength;  // frames
  int32_t ringLength;   // frames
  int32_t blockCount;
  float mixRateReciprocal;
  int16_t* outputRing;   // ringLength interleaved stereo frames
  float* mixRingBlock;   // allocation holding the float ring
  float* mixRing;        // 16-byte aligned start within mixRingBlock
  std::atomic<uint64_t>* positionRecords;  // blockCount records, each packed into one word
  int32_t fillIndex;
  int32_t currentBlock;
  uint64_t devicePosition;  // unwrapped bytes played
  std::atomic<bool> stopRequested;
  std::atomic<bool> blockInProgress;
  std::atomic<bool> threadFinished{true};
  std::thread mixingThread;
};

extern ModulePlayer modulePlayer;
