// The music's last stage, on the audio thread: plays the sample chunks the
// engine sends, in order, and tells the page how many frames of the stream
// have gone out by which frame of the audio context.  When the engine falls
// behind, silence fills in and the stream waits: what is reported is always
// what was played, so the engine's music position stays the one heard.
class StreamProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // each an array of one Float32Array per channel
    this.offset = 0;
    this.played = 0;
    this.dry = 0;  // frames of silence put in while the stream ran dry
    this.quanta = 0;
    this.starved = false;
    this.stopped = false;
    this.port.onmessage = (event) => {
      if (event.data.stop) {
        this.stopped = true;
        this.chunks = [];
      } else {
        this.chunks.push(event.data.channels);
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const n = out[0].length;
    let done = 0;
    while (done < n && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const take = Math.min(n - done, chunk[0].length - this.offset);
      for (let c = 0; c < out.length; ++c) {
        const source = chunk[Math.min(c, chunk.length - 1)];
        out[c].set(source.subarray(this.offset, this.offset + take), done);
      }
      done += take;
      this.offset += take;
      if (this.offset === chunk[0].length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    for (const channel of out) channel.fill(0, done);
    this.played += done;
    this.dry += n - done;
    // A report every few quanta, and at once when the stream runs dry or
    // flows again, so that the page can tell what is being heard.
    const starved = done < n;
    if (++this.quanta % 8 === 0 || starved !== this.starved) {
      this.port.postMessage({ played: this.played, frame: currentFrame + n, dry: this.dry });
    }
    this.starved = starved;
    return !this.stopped;
  }
}

registerProcessor('thekrova-stream', StreamProcessor);
