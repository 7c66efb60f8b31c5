// The folder `make web-dist` makes, as a static host would serve it (Python's plain server):
// only the page's files, named by their contents; loaded once, then played again with the
// server stopped, through the service worker. usage: node dist_test.mjs DIST_DIR
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { check, finish, launch, showsSpeedQuestion } from './harness.mjs';

const [distDir] = process.argv.slice(2);
if (!distDir) {
  console.error('usage: node dist_test.mjs DIST_DIR');
  process.exit(2);
}

const files = fs.readdirSync(distDir);
const hashed = /^(korvane|korvane-page|korvane-touch|korvane-audio|icon|icon-\d+)\.[0-9a-f]{12}\.(js|wasm|ttl|win|css|svg|png)(\.gz)?$/;
const plain = new Set(['index.html', 'index.html.gz', 'manifest.webmanifest', 'manifest.webmanifest.gz',
                       'sw.js', 'sw.js.gz']);
const strays = files.filter((f) => !hashed.test(f) && !plain.has(f));
check(strays.length === 0 && files.some((f) => /^korvane\.[0-9a-f]{12}\.wasm$/.test(f)),
      `web-dist: only the page's files, by content names: strays ${strays}`);
const unpacked = files.filter((f) => !f.endsWith('.gz') && !f.endsWith('.png') && !files.includes(f + '.gz'));
check(unpacked.length === 0, `web-dist: a .gz beside every file: missing for ${unpacked}`);

async function freePort() {
  const s = net.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const { port } = s.address();
  await new Promise((r) => s.close(r));
  return port;
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', distDir],
                     { stdio: 'ignore' });
const url = `http://127.0.0.1:${port}/`;
for (let i = 0; i < 100; i++) {
  try { await fetch(url); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
}

const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1024, height: 840 } });
  const first = await context.newPage();
  const errors = [];
  first.on('pageerror', (e) => errors.push(String(e)));
  await first.goto(url);
  await first.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null, { timeout: 30000 });
  const controlled = await first.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                                                 { timeout: 15000 }).then(() => true, () => false);
  check(controlled, 'web-dist: the service worker takes the page over on its first load');
  const icons = await first.evaluate(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    const sizes = await Promise.all(manifest.icons.map(async (i) => (await fetch(i.src)).ok && i.sizes));
    return sizes;
  });
  check(icons.includes('192x192') && icons.includes('512x512') && icons.includes('any'),
        `web-dist: the manifest's icons are there: ${icons}`);
  await first.close();

  server.kill();
  await new Promise((r) => server.once('exit', r));
  const down = await fetch(url).then(() => false, () => true);
  check(down, 'web-dist: the server is stopped');

  const offline = await context.newPage();
  offline.on('pageerror', (e) => errors.push(String(e)));
  const loaded = await offline.goto(url + '?seed=7').then(() => true, () => false);
  const started = loaded && await offline.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null,
                                                { timeout: 30000 }).then(() => true, () => false);
  check(started, 'offline: the page loads and shows the title from the service worker');
  await offline.waitForTimeout(400);
  await offline.keyboard.press('x');
  await offline.waitForTimeout(400);
  check(started && await showsSpeedQuestion(offline), 'offline: a key brings the speed question');
  check(errors.length === 0, 'web-dist: no page errors: ' + errors.join('; '));
  await context.close();
} finally {
  await browser.close();
  server.kill();
}
finish();
