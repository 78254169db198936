// The browser's audio device: Web Audio at 44,100 Hz, with an audio worklet
// (audio_device_web_processor.js) that reads the player's looping ring straight from the module's
// shared memory. The heard position comes from the audio clock: the context's frame count less its
// output latency, so the kicks follow what the listener hears, not what was handed on.
#include <emscripten.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "player/audio_device.h"

namespace {
// Shared with the worklet, which reads and writes it as 32-bit words in this order.
struct WebAudioShared {
  std::atomic<int32_t> lock;           // 1 while the worklet copies from the ring, or start or reset change it
  std::atomic<int32_t> ringAddress;    // 0: nothing to play
  std::atomic<int32_t> ringBytes;
  std::atomic<int32_t> generation;     // a new value: the worklet starts the ring from its beginning
  std::atomic<uint32_t> heardBytes;    // ring bytes heard since the start; wraps at 2^32
  std::atomic<int32_t> latencyFrames;  // frames the output is heard after the context renders them
};
static_assert(offsetof(WebAudioShared, latencyFrames) == 5 * sizeof(int32_t), "the worklet's word layout");

WebAudioShared webAudioShared;

// The worklet never waits for the lock (it plays silence instead), so this wait is at most one
// 128-frame copy long.
void lockWorklet() {
  while (webAudioShared.lock.exchange(1, std::memory_order_acquire) != 0) {
  }
}
void unlockWorklet() { webAudioShared.lock.store(0, std::memory_order_release); }

// clang-format off
// The page made the context, resumed it on the user's answer and loaded the worklet's module.
EM_JS(int, webAudioOpen, (void* shared), {
  var audio = Module.webAudio;
  if (!audio || !audio.processorLoaded || audio.context.sampleRate != 44100) return 0;
  try {
    audio.node = new AudioWorkletNode(audio.context, 'ring-player', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: {memory: wasmMemory.buffer, shared: shared}
    });
  } catch (error) {
    console.warn('audio: ' + error);
    return 0;
  }
  audio.node.connect(audio.context.destination);
  // The latency can change with the output device; the worklet reads the latest value.
  var words = new Int32Array(wasmMemory.buffer, shared, 6);
  var measure = function() {
    var seconds = (audio.context.baseLatency || 0) + (audio.context.outputLatency || 0);
    Atomics.store(words, 5, Math.round(seconds * audio.context.sampleRate));
  };
  measure();
  audio.latencyTimer = setInterval(measure, 250);
  return 1;
});
EM_JS(void, webAudioClose, (), {
  var audio = Module.webAudio;
  if (!audio || !audio.node) return;
  clearInterval(audio.latencyTimer);
  audio.node.disconnect();
  audio.node = null;
});
// clang-format on

bool webOpen() { return webAudioOpen(&webAudioShared) != 0; }

void webStart(const void* ring, uint32_t bytes) {
  lockWorklet();
  webAudioShared.ringAddress.store(static_cast<int32_t>(reinterpret_cast<uintptr_t>(ring)), std::memory_order_relaxed);
  webAudioShared.ringBytes.store(static_cast<int32_t>(bytes), std::memory_order_relaxed);
  webAudioShared.heardBytes.store(0, std::memory_order_relaxed);
  webAudioShared.generation.fetch_add(1, std::memory_order_relaxed);
  unlockWorklet();
}

uint32_t webPositionBytes() { return webAudioShared.heardBytes.load(std::memory_order_acquire); }

void webReset() {
  // Once the lock is ours the worklet is not in the ring, and it finds no ring after this.
  lockWorklet();
  webAudioShared.ringAddress.store(0, std::memory_order_relaxed);
  webAudioShared.ringBytes.store(0, std::memory_order_relaxed);
  webAudioShared.heardBytes.store(0, std::memory_order_relaxed);
  unlockWorklet();
}

void webClose() { webAudioClose(); }
}  // namespace

const AudioDevice platformAudioDevice = {webOpen, webStart, webPositionBytes, webReset, webClose};
