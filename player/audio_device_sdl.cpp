// SDL2 audio pulling from the player's looping ring: the Linux device where no sound server answers.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <string>

#include "player/audio_device.h"
#include "player/audio_device_sdl.h"

namespace {
struct SdlAudioState {
  SDL_AudioDeviceID device = 0;
  // Written while the callback is locked out; read only inside the callback.
  const unsigned char* ring = nullptr;
  uint32_t ringBytes = 0;
  uint32_t readOffset = 0;
  // Bytes handed to SDL since start, counted in 64 bits so that the start tells from a wrap.
  std::atomic<uint64_t> bytesHanded{0};
  // What SDL holds of them before they are heard: the device buffer the callback fills while the
  // one before it plays. Set at open.
  uint32_t bytesHeld = 0;
};

SdlAudioState sdlAudio;
bool avoidServerDrivers = false;

// SDL's drivers that reach the sound server, and those that play nowhere (SDL tries these only
// when asked for by name).
bool reachesServerOrNowhere(const char* name) {
  for (const char* skipped : {"pulseaudio", "pipewire", "disk", "dummy"}) {
    if (std::strcmp(name, skipped) == 0) return true;
  }
  return false;
}

// Starts SDL's audio, past its server drivers when asked to.
bool initSdlAudio() {
  if (!avoidServerDrivers) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const char* name = SDL_GetAudioDriver(i);
    if (reachesServerOrNowhere(name)) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  if (drivers.empty()) return false;
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
  bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return started;
}

void SDLCALL sdlAudioCallback(void*, Uint8* stream, int length) {
  if (!sdlAudio.ring || sdlAudio.ringBytes == 0) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  uint32_t done = 0;
  uint32_t total = static_cast<uint32_t>(length);
  while (done < total) {
    uint32_t n = sdlAudio.ringBytes - sdlAudio.readOffset;
    if (n > total - done) n = total - done;
    std::memcpy(stream + done, sdlAudio.ring + sdlAudio.readOffset, n);
    done += n;
    sdlAudio.readOffset = (sdlAudio.readOffset + n) % sdlAudio.ringBytes;
  }
  sdlAudio.bytesHanded.fetch_add(total, std::memory_order_release);
}

bool sdlOpen() {
  if (!initSdlAudio()) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = sdlAudioCallback;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the ring format holds.
  sdlAudio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (sdlAudio.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL 2 tells nothing of the latency below its own buffer (sound server, driver, hardware).
  sdlAudio.bytesHeld = have.size;
  return true;
}

void sdlStart(const void* ring, uint32_t bytes, const RingRefill&) {
  if (sdlAudio.device == 0) return;
  SDL_LockAudioDevice(sdlAudio.device);
  sdlAudio.ring = static_cast<const unsigned char*>(ring);
  sdlAudio.ringBytes = bytes;
  sdlAudio.readOffset = 0;
  sdlAudio.bytesHanded.store(0, std::memory_order_release);
  SDL_UnlockAudioDevice(sdlAudio.device);
  SDL_PauseAudioDevice(sdlAudio.device, 0);
}

uint32_t sdlPositionBytes() {
  return heardPositionBytes(sdlAudio.bytesHanded.load(std::memory_order_acquire), sdlAudio.bytesHeld);
}

void sdlReset() {
  if (sdlAudio.device == 0) return;
  SDL_PauseAudioDevice(sdlAudio.device, 1);
  // Taking the lock waits for a callback in progress, so the ring is not read after this returns.
  SDL_LockAudioDevice(sdlAudio.device);
  sdlAudio.ring = nullptr;
  sdlAudio.ringBytes = 0;
  sdlAudio.readOffset = 0;
  sdlAudio.bytesHanded.store(0, std::memory_order_release);
  SDL_UnlockAudioDevice(sdlAudio.device);
}

void sdlClose() {
  if (sdlAudio.device == 0) return;
  SDL_CloseAudioDevice(sdlAudio.device);
  sdlAudio.device = 0;
  sdlAudio.ring = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}  // namespace

void avoidSdlServerDrivers(bool avoid) { avoidServerDrivers = avoid; }

uint32_t heardPositionBytes(uint64_t bytesHanded, uint32_t bytesHeld) {
  return bytesHanded > bytesHeld ? static_cast<uint32_t>(bytesHanded - bytesHeld) : 0;
}

const AudioDevice sdlAudioDevice = {sdlOpen, sdlStart, sdlPositionBytes, sdlReset, sdlClose};
