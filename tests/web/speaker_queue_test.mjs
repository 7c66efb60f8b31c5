// The speaker's queue (web/korvane-audio.js) as the worklet and the main thread play it: chunks
// across the edges of the buffers asked for, silence when it runs dry, the oldest let go past
// its limit. Plain Node: the file loaded as a page script loads it.
// usage: node speaker_queue_test.mjs
import fs from 'node:fs';
import vm from 'node:vm';
import { check, finish } from './harness.mjs';

const source = fs.readFileSync(new URL('../../web/korvane-audio.js', import.meta.url), 'utf8');
const window = { korvane: {} };
vm.runInNewContext(source, { window });
const Queue = window.korvane.SpeakerQueue;

// Pushes the chunks, then fills buffers of the sizes given, each first full of junk.
function play(chunks, sizes) {
  const q = new Queue();
  for (const c of chunks) q.push(Int16Array.from(c));
  return sizes.map((n) => {
    const out = new Float32Array(n).fill(7);
    q.fill(out);
    return Array.from(out, (v) => v * 32768);
  });
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const cases = [
  { what: 'chunks across buffer edges, then silence', chunks: [[1, 2, 3], [4, 5]], sizes: [4, 4],
    want: [[1, 2, 3, 4], [5, 0, 0, 0]] },
  { what: 'a buffer inside one chunk', chunks: [[1, 2, 3, 4, 5, 6]], sizes: [2, 2, 3],
    want: [[1, 2], [3, 4], [5, 6, 0]] },
  { what: 'an empty queue plays silence', chunks: [], sizes: [3], want: [[0, 0, 0]] },
  { what: 'full scale both ways', chunks: [[-32768, 32767]], sizes: [2], want: [[-32768, 32767]] },
];
for (const c of cases) {
  const got = play(c.chunks, c.sizes);
  check(same(got, c.want), `${c.what}: got ${JSON.stringify(got)}`);
}
// More than its limit waiting: the oldest chunks go, whole, and the newest play.
{
  const q = new Queue();
  for (let i = 1; i <= 5; i++) q.push(new Int16Array(1000).fill(i));
  const out = new Float32Array(3000);
  q.fill(out);
  const at = (i) => out[i] * 32768;
  check(at(0) === 4 && at(1999) === 5 && at(2000) === 0,
        `past the limit (2048) the oldest go: ${at(0)} ${at(1999)} ${at(2000)}`);
}
finish();
