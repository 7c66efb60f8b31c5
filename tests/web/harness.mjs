// What the browser tests share: a static server for a folder, the installed Chromium, the
// tally of checks, and reading the emulated screen back from the canvas.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

let passed = 0;
let failed = 0;
export function check(ok, what) {
  if (ok) passed++;
  else { failed++; console.log('FAIL: ' + what); }
}
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// Serves the files of dir (flat) on 127.0.0.1; resolves to {server, origin}. Addresses as long
// as a browser takes (a key script in the URL).
export async function serve(dir) {
  const server = http.createServer({ maxHeaderSize: 4 << 20 }, (req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').pathname) || 'index.html';
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

export function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
}

// The colour at an emulated screen pixel, read from what the canvas shows (the game draws it,
// apart from the page, and answers).
export async function screenPixel(page, x, y) {
  return page.evaluate(([x, y]) => window.korvane.pixel(x, y), [x, y]);
}
export const near = (rgb, want) => rgb.every((v, i) => Math.abs(v - want[i]) <= 24);
export const GREY = [0xaa, 0xaa, 0xaa];

// The speed question is on the screen: its grey answer block, black beside the text.
export async function showsSpeedQuestion(page) {
  return near(await screenPixel(page, 264, 74), GREY) && near(await screenPixel(page, 300, 100), [0, 0, 0]);
}
