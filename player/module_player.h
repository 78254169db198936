#pragma once
// The one player instance: installed file callbacks, the current song, the channel and voice tables,
// and the output side (ring, blocks, position records, the mixing thread and its flags).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "player/audio_device.h"
#include "player/channel.h"
#include "player/file_access.h"
#include "player/mixer.h"
#include "player/module.h"
#include "player/offline_output.h"  // PositionRecord, outputBlockCount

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
  float* mixRingBlock;   // allocation holding the float ring and one spare block after it
  float* mixRing;        // 16-byte aligned start within mixRingBlock
  // Mixing is cut at every tick and at every blockLength frames counted from the song's start, the
  // same cuts wherever playback began, because a cut changes how a running volume ramp rounds. A
  // stretch between two cuts that does not fit where it starts (after a seek the ring's blocks no
  // longer meet the cuts) is mixed whole into the spare block, and what is left of it after the
  // current block waits there for the next one.
  uint64_t songFrame;      // frames the engine and voices have moved on since the song's start
  int32_t carriedFrames;   // frames at the start of the spare block that belong to the next block
  // Position records follow the same cuts: a ring block's record is the song at the one cut that
  // falls inside it or at its end, so a heard frame has the record it has when playback began at
  // the start. A stretch mixed aside reaches the cut of the next block, whose record waits here.
  uint64_t ringStartFrame;  // the song frame at the start of the ring's first block
  uint64_t blocksFilled;    // ring blocks filled (or skipped) since then
  uint64_t pendingRecord;   // packed
  bool recordPending;
  std::atomic<uint32_t> startFrame;  // ringStartFrame, for the queries
  // One PositionRecord per block, each packed into one word so a query reads it whole. The storage
  // lives as long as the process, so a query racing a stop reads a stale record, never freed memory.
  std::atomic<uint64_t> positionRecords[outputBlockCount];
  std::atomic<bool> positionRecordsExist;
  int32_t fillIndex;
  std::atomic<int32_t> currentBlock;
  uint64_t devicePosition;   // unwrapped bytes played, immune to the device counter's 32-bit wrap
  uint32_t lastDeviceBytes;  // the device's counter at the last poll
  // devicePosition as of the last poll, published once the blocks it reaches are mixed: the heard
  // frame the records are read for, and the base of the heard frame.
  std::atomic<uint64_t> polledPosition;
  std::atomic<bool> devicePlaying;       // between the device's start and its reset
  std::atomic<bool> stopRequested;
  std::atomic<bool> blockInProgress;
  std::atomic<bool> threadFinished{true};
  std::thread mixingThread;
  // Wakes the mixing thread early (a stop, or a caller that moved the device on) and tells callers
  // when a poll has finished.
  std::mutex wakeMutex;
  std::condition_variable wakeSignal;
  std::condition_variable pollSignal;
  bool wakeRequested;
  bool polling;  // the mixing thread is between two waits
  uint64_t pollCount;
};

extern ModulePlayer modulePlayer;
