// The browser audio device's worklet: plays its own copy of the player's looping ring of 16-bit
// stereo frames, which the page fills by message (audio_device_web.cpp), and names the context frame
// it began on, from which the page counts what has been heard.
//
// Messages from the page: {start, samples, blockFrames} the whole ring, to play from its beginning;
// {at, samples} new frames from frame at of the ring on; {reset} stop playing.
// Messages to the page: {started, frame} the start's number and its first frame; {lateBlocks} how many
// blocks came round again before the page had refilled them (sound repeated); {lostBlocks} how many
// were refilled before they had been played (sound dropped); {leastLead} the fewest frames, on
// entering a block, between the frame played and the end of the newest refill (the page's lead).
class RingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = null;
    this.blockFrames = 0;
    this.fresh = null;  // per block: refilled since it was last played
    this.readFrame = 0;
    this.start = 0;
    this.announced = true;
    this.lateBlocks = 0;
    this.lostBlocks = 0;
    this.filledEnd = 0;  // the frame after the newest refill: at first the whole ring lies ahead
    this.leastLead = Infinity;
    this.finished = false;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.start !== undefined) {
      this.ring = message.samples;
      this.blockFrames = message.blockFrames;
      this.fresh = new Uint8Array(this.ring.length / 2 / this.blockFrames).fill(1);
      this.readFrame = 0;
      this.filledEnd = 0;
      this.start = message.start;
      this.announced = false;
    } else if (message.at !== undefined) {
      if (!this.ring) return;
      this.ring.set(message.samples, message.at * 2);
      const first = message.at / this.blockFrames;
      const end = first + message.samples.length / 2 / this.blockFrames;
      const lost = this.fresh.subarray(first, end).reduce((sum, fresh) => sum + fresh, 0);
      if (lost) {
        this.lostBlocks += lost;
        this.port.postMessage({ lostBlocks: this.lostBlocks });
      }
      this.fresh.fill(1, first, end);
      this.filledEnd = (end * this.blockFrames) % (this.ring.length / 2);
    } else if (message.reset) {
      // The device closes after a reset and the next start makes a new node: this one may go.
      this.ring = null;
      this.finished = true;
    }
  }

  process(inputs, outputs) {
    const ring = this.ring;
    if (!ring) return !this.finished;
    if (!this.announced) {
      this.announced = true;
      this.port.postMessage({ started: this.start, frame: currentFrame });
    }
    const left = outputs[0][0];
    const right = outputs[0][1];
    const ringFrames = ring.length / 2;
    for (let i = 0; i < left.length; ++i) {
      if (this.readFrame % this.blockFrames === 0) this.enterBlock(this.readFrame / this.blockFrames);
      left[i] = ring[2 * this.readFrame] / 32768;
      right[i] = ring[2 * this.readFrame + 1] / 32768;
      if (++this.readFrame === ringFrames) this.readFrame = 0;
    }
    return true;
  }

  enterBlock(block) {
    const ringFrames = this.ring.length / 2;
    const lead = (this.filledEnd - this.readFrame + ringFrames) % ringFrames || ringFrames;
    if (lead < this.leastLead) {
      this.leastLead = lead;
      this.port.postMessage({ leastLead: lead });
    }
    if (!this.fresh[block]) {
      ++this.lateBlocks;
      this.port.postMessage({ lateBlocks: this.lateBlocks });
    }
    this.fresh[block] = 0;
  }
}

registerProcessor('ring-player', RingPlayer);
