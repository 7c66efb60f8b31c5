// The speaker's samples, rendered by the game, played from one short queue (at most about 40 ms)
// so that the sound stays with the picture. Loaded twice: as the sound worklet, and as a page
// script for browsers without worklets (a page not served from localhost or https), where the
// page plays the same queue from the main thread.
(function () {
  'use strict';
  class KorvaneSpeakerQueue {
    constructor() {
      this.chunks = [];
      this.offset = 0;  // samples of chunks[0] already played
      this.limit = 2048;
    }

    // A chunk of 16-bit samples; the oldest go when more than the limit are waiting.
    push(samples) {
      this.chunks.push(samples);
      let ahead = -this.offset;
      for (const chunk of this.chunks) ahead += chunk.length;
      while (ahead > this.limit && this.chunks.length > 1) {
        ahead -= this.chunks[0].length - this.offset;
        this.chunks.shift();
        this.offset = 0;
      }
    }

    // Fills out (floats), with silence when the queue runs dry: most of the time, at once.
    fill(out) {
      let i = 0;
      while (i < out.length && this.chunks.length) {
        const head = this.chunks[0];
        const n = Math.min(out.length - i, head.length - this.offset);
        for (let k = 0; k < n; k++) out[i + k] = head[this.offset + k] / 32768;
        i += n;
        this.offset += n;
        if (this.offset >= head.length) { this.chunks.shift(); this.offset = 0; }
      }
      if (i < out.length) out.fill(0, i);
    }
  }

  if (typeof registerProcessor === 'function') {
    registerProcessor('korvane-speaker', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = new KorvaneSpeakerQueue();
        // The page hands over the port the game sends its samples on.
        const take = (e) => this.queue.push(e.data);
        this.port.onmessage = (e) => { if (e.data && e.data.port) e.data.port.onmessage = take; };
      }
      process(inputs, outputs) {
        this.queue.fill(outputs[0][0]);
        return true;
      }
    });
  } else if (window.korvane) {
    window.korvane.SpeakerQueue = KorvaneSpeakerQueue;
  }
})();
