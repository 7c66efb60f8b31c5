// The folder `make web-dist` makes, as a static host serves it, with long cache lifetimes:
// only the page's files, named by their contents, under a security policy that allows only
// them; played again offline through the service worker; a new version published over it
// taken up whole, and then played offline; the folder's other pages left alone.
// usage: node dist_test.mjs DIST_DIR BUILD_WEB_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, finish, launch, showsSpeedQuestion } from './harness.mjs';

const [distDir, webDir] = process.argv.slice(2);
if (!distDir || !webDir) {
  console.error('usage: node dist_test.mjs DIST_DIR BUILD_WEB_DIR');
  process.exit(2);
}
const webDist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/web-dist');

const files = fs.readdirSync(distDir);
const hashed = /^(korvane|korvane-page|korvane-game|korvane-touch|korvane-audio|korvane-keep|icon|icon-\d+)\.[0-9a-f]{12}\.(js|wasm|ttl|win|css|svg|png)(\.gz)?$/;
const plain = new Set(['index.html', 'index.html.gz', 'manifest.webmanifest', 'manifest.webmanifest.gz',
                       'sw.js', 'sw.js.gz']);
const strays = files.filter((f) => !hashed.test(f) && !plain.has(f));
check(strays.length === 0 && files.some((f) => /^korvane\.[0-9a-f]{12}\.wasm$/.test(f)),
      `web-dist: only the page's files, by content names: strays ${strays}`);
const unpacked = files.filter((f) => !f.endsWith('.gz') && !f.endsWith('.png') && !files.includes(f + '.gz'));
check(unpacked.length === 0, `web-dist: a .gz beside every file: missing for ${unpacked}`);

// Two versions of the site, each the published folder with two other pages beside it. The
// second differs in one script, so that its page names other files.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-dist-'));
function site(name, dist) {
  const dir = path.join(work, name);
  fs.cpSync(dist, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'other.html'), '<!doctype html><title>Other</title><p id="other">another page</p>');
  fs.mkdirSync(path.join(dir, 'sub'));
  fs.writeFileSync(path.join(dir, 'sub', 'page.html'), '<!doctype html><title>Sub</title><p id="other">a page below</p>');
  return dir;
}
const siteA = site('a', distDir);
const webB = path.join(work, 'web-b');
fs.cpSync(webDir, webB, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
fs.appendFileSync(path.join(webB, 'korvane-page.js'), '// The next version.\n');
execFileSync(webDist, [webB, path.join(work, 'dist-b')], { stdio: 'pipe' });
const siteB = site('b', path.join(work, 'dist-b'));
const pageScript = (dir) => fs.readdirSync(dir).find((f) => /^korvane-page\.[0-9a-f]{12}\.js$/.test(f));

// A static host that lets browsers keep every file for an hour, serving whichever site is
// published now; stopped, it refuses connections.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
let published = siteA;
const server = http.createServer((req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(published, path.normalize(name));
  if (!file.startsWith(published) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'max-age=3600' });
  fs.createReadStream(file).pipe(res);
});
const sockets = new Set();
server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await launch();
const errors = [];
const violations = [];
try {
  const context = await browser.newContext({ viewport: { width: 1024, height: 840 } });
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      window.violations = (window.violations || []).concat(e.violatedDirective + ' ' + e.blockedURI);
    });
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  const title = () => page.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null,
                                           { timeout: 30000 }).then(() => true, () => false);
  const runs = () => page.evaluate(() => [...document.scripts].map((s) => s.getAttribute('src'))
    .find((s) => s && s.startsWith('korvane-page.')));
  const noViolations = async (when) => {
    const seen = await page.evaluate(() => window.violations || []);
    violations.push(...seen.map((v) => `${when}: ${v}`));
  };

  await page.goto(url);
  check(await title(), 'web-dist: the page shows the title');
  const controlled = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                                                { timeout: 15000 }).then(() => true, () => false);
  check(controlled, 'web-dist: the service worker takes the page over on its first load');
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    return Promise.all(manifest.icons.map(async (i) => (await fetch(i.src)).ok && i.sizes));
  });
  check(icons.includes('192x192') && icons.includes('512x512') && icons.includes('any'),
        `web-dist: the manifest's icons are there: ${icons}`);
  // The policy holds: a script written into the page does not run.
  const injected = await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.injected = 1;';
    document.body.appendChild(s);
    return window.injected === 1;
  });
  check(!injected, 'web-dist: the security policy keeps out a script that is not the page\'s');
  await page.evaluate(() => { window.violations = []; });

  // The folder's other pages are theirs, not the game, with the worker in charge.
  for (const other of ['other.html', 'sub/page.html']) {
    await page.goto(url + other);
    const got = await page.evaluate(() => [!!document.getElementById('other'), !!window.korvane]);
    check(got[0] && !got[1], `${other} is its own page, not the game: ${got}`);
  }

  // A new version is published; the old one's files are gone from the server. The first
  // reload still runs the old version while the new one arrives; the second runs the new.
  published = siteB;
  await page.goto(url);
  check(await title(), 'update: the first reload after publishing plays');
  const cacheB = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(siteB, 'sw.js'), 'utf8'))[1];
  // Every file of the new version is in its cache, which fills at once, with no worker
  // waiting or installing.
  let updated = false;
  for (const deadline = Date.now() + 20000; !updated && Date.now() < deadline;) {
    await page.waitForTimeout(200);
    updated = await page.evaluate(async (name) => {
      const r = await navigator.serviceWorker.getRegistration();
      return !r.installing && !r.waiting && !!(await caches.match('index.html', { cacheName: name }));
    }, cacheB);
  }
  check(updated, 'update: the new version installs and takes over');
  await page.reload();
  check(await title(), 'update: the second reload plays');
  check(await runs() === pageScript(siteB), `update: the second reload runs the new version: ${await runs()}`);
  await noViolations('online');

  // Offline, with the browser's HTTP cache emptied: the new version from the worker alone.
  server.close();
  for (const s of sockets) s.destroy();
  const down = await fetch(url).then(() => false, () => true);
  check(down, 'offline: the server is stopped');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.clearBrowserCache');
  const loaded = await page.goto(url + '?seed=7').then(() => true, () => false);
  const started = loaded && await title();
  check(started, 'offline: the page loads and shows the title from the service worker');
  check(started && await runs() === pageScript(siteB), 'offline: the new version runs');
  await page.waitForTimeout(400);
  await page.keyboard.press('x');
  await page.waitForTimeout(400);
  check(started && await showsSpeedQuestion(page), 'offline: a key brings the speed question');
  await noViolations('offline');
  const otherOffline = await page.goto(url + 'other.html').then(
    async () => page.evaluate(() => !!window.korvane), () => false);
  check(!otherOffline, 'offline: another page of the folder is not answered with the game');
  check(errors.length === 0, 'web-dist: no page errors: ' + errors.join('; '));
  check(violations.length === 0, 'web-dist: nothing the security policy refused: ' + violations.join('; '));
  await context.close();
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
finish();
