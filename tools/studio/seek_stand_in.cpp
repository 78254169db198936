#include "tools/studio/seek_stand_in.h"

#include <thread>

#include "player/module_player.h"
#include "player/output.h"
#include "player/player.h"

bool playModuleFrom(Module* song, uint32_t frame) {
  if (!song || !prepareOfflineOutput(song)) return false;
  ModulePlayer& p = modulePlayer;
  // Whole blocks first, then the part of one block that is left: the mixer ticks the song on
  // frame by frame, so a short block leaves it where the whole render would be at that frame.
  for (uint32_t skip = frame / static_cast<uint32_t>(p.blockLength); skip > 0; --skip) renderNextBlock();
  const int32_t rest = static_cast<int32_t>(frame % static_cast<uint32_t>(p.blockLength));
  if (rest > 0) {
    p.blockLength = rest;
    renderNextBlock();
    p.blockLength = outputBlockLength;
  }
  // The tail of playModule, with the ring filled from here instead of from the song's start.
  if (!p.device || !p.device->open()) {
    stopModule();
    return false;
  }
  p.deviceOpen = true;
  p.fillIndex = 0;
  p.currentBlock.store(0, std::memory_order_release);
  do {
    fillBlock();
  } while (p.fillIndex != 0);
  p.devicePosition = 0;
  p.lastDeviceBytes = 0;
  p.device->start(p.outputRing, static_cast<uint32_t>(p.ringLength) * 4);
  p.stopRequested.store(false, std::memory_order_release);
  p.wakeRequested = false;
  p.polling = true;
  p.threadFinished.store(false, std::memory_order_release);
  p.mixingThread = std::thread(mixingThread);
  return true;
}
