// The Linux platform device: the sound server's own stream whenever a server answers, so that the
// heard position is what the speaker plays; SDL's audio where none does (plain ALSA and others), or
// where SDL_AUDIODRIVER asks for one of SDL's drivers by name.
#include <atomic>
#include <cstdlib>

#include "player/audio_device.h"
#include "player/audio_device_linux.h"
#include "player/audio_device_pulse.h"
#include "player/audio_device_sdl.h"

namespace {
// Chosen at open, before the mixing thread starts; read by it and by the main thread's queries.
std::atomic<const AudioDevice*> chosenDevice{nullptr};

bool sdlDriverNamed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && *driver;
}

bool linuxOpen() {
  const AudioDevice* device = nullptr;
  bool tryServer = !sdlDriverNamed();
  if (tryServer && pulseAudioDevice.open()) {
    device = &pulseAudioDevice;
  } else {
    avoidSdlServerDrivers(tryServer && pulseServerThere());
    if (sdlAudioDevice.open()) device = &sdlAudioDevice;
  }
  chosenDevice.store(device, std::memory_order_release);
  return device != nullptr;
}

void linuxStart(const void* ring, uint32_t bytes, const RingRefill& refill) {
  if (const AudioDevice* device = chosenDevice.load(std::memory_order_acquire)) device->start(ring, bytes, refill);
}

uint32_t linuxPositionBytes() {
  const AudioDevice* device = chosenDevice.load(std::memory_order_acquire);
  return device ? device->positionBytes() : 0;
}

void linuxReset() {
  if (const AudioDevice* device = chosenDevice.load(std::memory_order_acquire)) device->reset();
}

void linuxClose() {
  if (const AudioDevice* device = chosenDevice.exchange(nullptr, std::memory_order_acq_rel)) device->close();
}
}  // namespace

LinuxAudioOutput linuxAudioOutput() {
  const AudioDevice* device = chosenDevice.load(std::memory_order_acquire);
  if (device == &pulseAudioDevice) return LinuxAudioOutput::soundServer;
  return device == &sdlAudioDevice ? LinuxAudioOutput::sdl : LinuxAudioOutput::none;
}

const AudioDevice platformAudioDevice = {linuxOpen, linuxStart, linuxPositionBytes, linuxReset, linuxClose};
