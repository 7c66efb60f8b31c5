// The speaker's samples, rendered by the game, played from a short queue (at most about
// 40 ms) so that the sound stays with the picture.
class KorvaneSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;  // samples of queue[0] already played
    this.limit = 2048;
    this.port.onmessage = (e) => {
      this.queue.push(e.data);
      let ahead = -this.offset;
      for (const chunk of this.queue) ahead += chunk.length;
      while (ahead > this.limit && this.queue.length > 1) {
        ahead -= this.queue[0].length - this.offset;
        this.queue.shift();
        this.offset = 0;
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      if (this.queue.length === 0) { out[i] = 0; continue; }
      const head = this.queue[0];
      out[i] = head[this.offset++] / 32768;
      if (this.offset >= head.length) { this.queue.shift(); this.offset = 0; }
    }
    return true;
  }
}
registerProcessor('korvane-speaker', KorvaneSpeaker);
