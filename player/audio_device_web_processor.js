// The browser audio device's worklet: plays the player's looping ring of 16-bit stereo frames
// straight from the module's shared memory, and tells the player how much of it has been heard.
// The shared words, in order: lock, ring address, ring bytes, start generation, heard bytes,
// latency in frames (audio_device_web.cpp).
const LOCK = 0;
const RING_ADDRESS = 1;
const RING_BYTES = 2;
const GENERATION = 3;
const HEARD_BYTES = 4;
const LATENCY_FRAMES = 5;

class RingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { memory, shared } = options.processorOptions;
    this.words = new Int32Array(memory, shared, 6);
    this.samples = new Int16Array(memory);
    this.generation = 0;
    this.startFrame = 0;
    this.readFrame = 0;
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1];
    const words = this.words;
    // Start and reset hold the lock while they change the ring: this quantum stays silent.
    if (Atomics.compareExchange(words, LOCK, 0, 1) !== 0) return true;
    const ring = Atomics.load(words, RING_ADDRESS);
    if (ring !== 0) {
      const generation = Atomics.load(words, GENERATION);
      if (generation !== this.generation) {
        this.generation = generation;
        this.startFrame = currentFrame;
        this.readFrame = 0;
      }
      const ringFrames = Atomics.load(words, RING_BYTES) >> 2;
      const first = ring >> 1;
      for (let i = 0; i < left.length; ++i) {
        const at = first + 2 * this.readFrame;
        left[i] = this.samples[at] / 32768;
        right[i] = this.samples[at + 1] / 32768;
        if (++this.readFrame === ringFrames) this.readFrame = 0;
      }
      // The context's clock less the output latency is the frame being heard now.
      const heard = currentFrame - this.startFrame - Atomics.load(words, LATENCY_FRAMES);
      Atomics.store(words, HEARD_BYTES, heard > 0 ? heard * 4 : 0);
    }
    Atomics.store(words, LOCK, 0);
    return true;
  }
}

registerProcessor('ring-player', RingPlayer);
