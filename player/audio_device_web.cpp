// The browser's audio device: Web Audio at 44,100 Hz, with an audio worklet
// (audio_device_web_processor.js) that plays its own copy of the player's looping ring. The page
// shares no memory with the worklet, so the player mixes on the page's own thread - before every
// frame, and on a timer so that the sound goes on when the browser stops giving frames - and each
// block it mixes is handed to the worklet by message. The ring holds two seconds, so a block arrives
// long before the worklet comes round to it again. The heard position is the worklet's count of
// frames played (the context's clock since its first one) less the output latency, so the kicks
// follow what the listener hears, not what was handed on. The device mixes through the refill the
// player hands it at start and knows nothing else of the player.
#include "player/audio_device_web.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdint>

#include "player/audio_device.h"

namespace {
// One block's time. A browser that throttles the timers of a hidden page still calls about once a
// second, well within the ring's two seconds.
constexpr double mixIntervalMs = 20.0;

struct WebAudio {
  const int16_t* ring;  // the player's ring; null when nothing plays
  uint32_t ringBytes;
  RingRefill refill;
  uint32_t handedOnTo;  // the ring's byte offset up to which the worklet has the newest sound
  long mixTimer;
};
WebAudio webAudio = {};

// clang-format off
// The page made the context, resumed it on the user's answer and loaded the worklet's module; the
// device's record on the page, Module.webAudio, is its own, made here (the page's tests read it).
EM_JS(int, webAudioOpen, (), {
  var page = Module.webPage;
  var context = page.audioContext;
  if (!context || !page.audioWorkletLoaded || context.sampleRate != 44100) return 0;
  // Firefox asks its sound process for the output latency the first time it is read, and holds its
  // audio graph until the answer comes; when the sound process is just then waiting on the graph
  // for sound (as it is all through a new node's start), neither ever goes on and the page hangs
  // for good. Read now, before anything of ours plays, the answer is kept and later reads are free.
  var latency = (context.baseLatency || 0) + (context.outputLatency || 0);
  var node;
  try {
    node = new AudioWorkletNode(context, 'ring-player', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]
    });
  } catch (error) {
    console.warn('audio: ' + error);
    return 0;
  }
  var audio = {
    context: context,
    node: node,
    playing: true,  // from the opening to the closing: the page's clock asks it
    latency: latency,  // seconds, read again now and then (webAudioHeardFrames)
    latencyReadMs: performance.now(),
    starts: 0,
    startFrame: null,
    heardFrames: 0,
    blockFrames: 0,
    lateBlocks: 0,
    lostBlocks: 0,
    leastLeadFrames: null,
    blocksHandedOn: 0
  };
  Module.webAudio = audio;
  // The worklet names the context frame it began the ring on, counts blocks it had to play again
  // because no new ones had come (the page's thread held up for longer than the ring), and blocks
  // that new ones replaced before they were played (the page mixing further ahead than the ring),
  // and the least the page's mixing was ahead of what it played.
  audio.node.port.onmessage = function(event) {
    var message = event.data;
    if (message.started === audio.starts) audio.startFrame = message.frame;
    if (message.lateBlocks !== undefined) audio.lateBlocks = message.lateBlocks;
    if (message.lostBlocks !== undefined) audio.lostBlocks = message.lostBlocks;
    if (message.leastLead !== undefined) audio.leastLeadFrames = message.leastLead;
  };
  audio.node.connect(audio.context.destination);
  return 1;
});
EM_JS(void, webAudioStart, (const int16_t* ring, int frames, int blockFrames), {
  var audio = Module.webAudio;
  audio.starts += 1;
  audio.startFrame = null;
  audio.heardFrames = 0;
  audio.blockFrames = blockFrames;
  var samples = HEAP16.slice(ring >> 1, (ring >> 1) + 2 * frames);
  audio.node.port.postMessage({start: audio.starts, samples: samples, blockFrames: blockFrames}, [samples.buffer]);
});
// Frames heard since the start: the context's frame count (its clock is kept in whole frames) less
// the frame the worklet began on and less the output latency. The latency can change with the
// output device, so it is read again four times a second (not on every frame: a read that the
// browser has to fetch is a risk each time, see webAudioOpen); the count never goes back, since a
// step back would read as a wrap of the counter.
EM_JS(int, webAudioHeardFrames, (), {
  var audio = Module.webAudio;
  if (!audio || !audio.playing || audio.startFrame === null) return 0;
  var context = audio.context;
  var now = performance.now();
  if (now - audio.latencyReadMs >= 250) {
    audio.latency = (context.baseLatency || 0) + (context.outputLatency || 0);
    audio.latencyReadMs = now;
  }
  var latency = Math.round(audio.latency * context.sampleRate);
  var frames = Math.round(context.currentTime * context.sampleRate) - audio.startFrame - latency;
  if (frames > audio.heardFrames) audio.heardFrames = frames;
  return audio.heardFrames | 0;
});
EM_JS(void, webAudioHandOn, (const int16_t* samples, int atFrame, int frames), {
  var audio = Module.webAudio;
  var copy = HEAP16.slice(samples >> 1, (samples >> 1) + 2 * frames);
  audio.node.port.postMessage({at: atFrame, samples: copy}, [copy.buffer]);
  // Blocks, not messages: a timer that comes late (a busy or throttled page) hands on several at once.
  audio.blocksHandedOn += frames / audio.blockFrames;
});
EM_JS(void, webAudioReset, (), {
  var audio = Module.webAudio;
  audio.startFrame = null;
  audio.heardFrames = 0;
  audio.node.port.postMessage({reset: true});
});
EM_JS(void, webAudioClose, (), {
  var audio = Module.webAudio;
  if (!audio || !audio.playing) return;
  audio.playing = false;
  audio.node.port.onmessage = null;
  audio.node.disconnect();
  audio.node = null;
});
// clang-format on

// The ring's bytes from first up to (not including) end, as one or two runs.
void handOn(uint32_t first, uint32_t end) {
  while (first != end) {
    uint32_t last = end > first ? end : webAudio.ringBytes;
    webAudioHandOn(webAudio.ring + first / 2, static_cast<int>(first / 4), static_cast<int>((last - first) / 4));
    first = last % webAudio.ringBytes;
  }
}

void mixOnTimer(void*) { webMixAhead(); }

bool webOpen() { return webAudioOpen() != 0; }

void webStart(const void* ring, uint32_t bytes, const RingRefill& refill) {
  // The whole ring is new: it goes to the worklet at once.
  webAudio = WebAudio{static_cast<const int16_t*>(ring), bytes, refill, 0, 0};
  webAudioStart(webAudio.ring, static_cast<int>(bytes / 4), static_cast<int>(refill.blockBytes / 4));
  webAudio.mixTimer = emscripten_set_interval(mixOnTimer, mixIntervalMs, nullptr);
}

uint32_t webPositionBytes() { return static_cast<uint32_t>(webAudioHeardFrames()) * 4; }

void webReset() {
  if (webAudio.mixTimer) emscripten_clear_interval(webAudio.mixTimer);
  webAudio = WebAudio{};
  webAudioReset();
}

void webClose() { webAudioClose(); }
}  // namespace

void webMixAhead() {
  if (!webAudio.ring || !webAudio.refill.refill) return;
  const uint32_t end = webAudio.refill.refill();
  handOn(webAudio.handedOnTo, end);
  webAudio.handedOnTo = end;
}

const AudioDevice platformAudioDevice = {webOpen, webStart, webPositionBytes, webReset, webClose};
