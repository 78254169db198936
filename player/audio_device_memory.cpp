/*
 * Emulates an audio device in memory, with all state in one static record shared by the device
 * table's functions and the controls below. start points it at the player's ring, and each
 * playMemoryAudioDevice call then copies frames from the read point into the capture, wrapping at
 * the ring's end, and moves the byte position on. Playing or skipping does nothing before start or
 * after reset.
 */
#include "player/audio_device_memory.h"

#include <atomic>
#include <cstring>

#include "player/wav_writer.h"

namespace {
// One instance exists; the device functions and the controls all work on it.
struct MemoryAudioDeviceState {
  bool openFails = false;
  bool open = false;
  const unsigned char* ring = nullptr;
  uint32_t ringBytes = 0;
  uint32_t readOffset = 0;
  // Read by the mixing thread; stored after the played bytes were copied, so the player only
  // overwrites a block once the device is done with it.
  std::atomic<uint32_t> position{0};
  std::vector<int16_t> capture;
};

MemoryAudioDeviceState memoryDevice;

bool memoryOpen() {
  // A failing open leaves the device closed.
  if (memoryDevice.openFails) return false;
  memoryDevice.open = true;
  return true;
}

void memoryStart(const void* ring, uint32_t bytes, const RingRefill&) {
  memoryDevice.ring = static_cast<const unsigned char*>(ring);
  memoryDevice.ringBytes = bytes;
  memoryDevice.readOffset = 0;
  memoryDevice.position.store(0, std::memory_order_release);
}

uint32_t memoryPositionBytes() { return memoryDevice.position.load(std::memory_order_acquire); }

void memoryReset() {
  memoryDevice.ring = nullptr;
  memoryDevice.ringBytes = 0;
  memoryDevice.readOffset = 0;
  memoryDevice.position.store(0, std::memory_order_release);
}

void memoryClose() { memoryDevice.open = false; }
}  // namespace

const AudioDevice memoryAudioDevice = {memoryOpen, memoryStart, memoryPositionBytes, memoryReset, memoryClose};

void resetMemoryAudioDevice() {
  memoryReset();
  memoryDevice.open = false;
  memoryDevice.openFails = false;
  memoryDevice.capture.clear();
  memoryDevice.capture.shrink_to_fit();
}

void setMemoryAudioDeviceOpenFails(bool fails) { memoryDevice.openFails = fails; }

bool memoryAudioDeviceIsOpen() { return memoryDevice.open; }

bool memoryAudioDeviceIsPlaying() { return memoryDevice.ring != nullptr; }

void playMemoryAudioDevice(uint32_t frameCount) {
  if (!memoryDevice.ring || memoryDevice.ringBytes == 0) return;
  // Four bytes per frame, two per kept sample: 256 frames are 1,024 bytes and 512 samples.
  uint64_t bytes = uint64_t{frameCount} * 4;
  size_t first = memoryDevice.capture.size();
  memoryDevice.capture.resize(first + bytes / 2);
  auto* dst = reinterpret_cast<unsigned char*>(memoryDevice.capture.data() + first);
  for (uint64_t done = 0; done < bytes;) {
    // Copies in runs that stop at the ring's end: with a 4,096-byte ring, read point 3,072 and
    // 2,048 bytes, the runs are 1,024 and 1,024 and the read point ends at 1,024.
    uint64_t n = memoryDevice.ringBytes - memoryDevice.readOffset;
    if (n > bytes - done) n = bytes - done;
    std::memcpy(dst + done, memoryDevice.ring + memoryDevice.readOffset, n);
    done += n;
    memoryDevice.readOffset = static_cast<uint32_t>((memoryDevice.readOffset + n) % memoryDevice.ringBytes);
  }
  // Added only after the copy; the 32-bit position wraps at 2^32.
  memoryDevice.position.fetch_add(static_cast<uint32_t>(bytes), std::memory_order_release);
}

void skipMemoryAudioDevice(uint32_t bytes) {
  if (!memoryDevice.ring || memoryDevice.ringBytes == 0) return;
  memoryDevice.readOffset =
      static_cast<uint32_t>((uint64_t{memoryDevice.readOffset} + bytes) % memoryDevice.ringBytes);
  memoryDevice.position.fetch_add(bytes, std::memory_order_release);
}

uint32_t memoryAudioDevicePosition() { return memoryDevice.position.load(std::memory_order_acquire); }

const std::vector<int16_t>& memoryAudioDeviceCapture() { return memoryDevice.capture; }

void clearMemoryAudioDeviceCapture() { memoryDevice.capture.clear(); }

bool saveMemoryAudioDeviceCapture(const char* path) {
  // Two samples make one frame.
  return writeWavFile(path, memoryDevice.capture.data(), memoryDevice.capture.size() / 2);
}
