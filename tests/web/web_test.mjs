// The web build in a real browser (the installed Chromium, headless): the page loads from a
// local server, shows the title, takes keys, shows the speed question, and a scripted run
// stopped at a frame holds video memory identical to the native headless run of the same
// seed and script. Prints what it measured. usage: node web_test.mjs BUILD_WEB_DIR KORVANE_EXE
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, finish, launch, near, screenPixel, serve } from './harness.mjs';

const [webDir, exeArg] = process.argv.slice(2);
const exe = exeArg && path.resolve(exeArg);
if (!webDir || !exeArg) {
  console.error('usage: node web_test.mjs BUILD_WEB_DIR KORVANE_EXE');
  process.exit(2);
}

const { server, origin } = await serve(webDir);
const base = `${origin}/index.html`;
const browser = await launch();

// Plays at speed from the speed question until 500 frames are in; a game without steering ends
// within a few hundred frames, so the play-again and speed questions are answered again (these
// keys do nothing during play). The frames' [page time, game time] from frame 10 on, and the
// pictures' [handed over, shown].
async function play(page, speed) {
  await page.keyboard.press(String(speed));
  await page.waitForTimeout(400);
  await page.keyboard.press('x');
  const deadline = Date.now() + 90000;
  while (Date.now() < deadline && (await page.evaluate(() => window.korvane.frameTimes.length)) < 520) {
    await page.waitForTimeout(1500);
    for (const k of ['y', String(speed), 'x']) { await page.keyboard.press(k); await page.waitForTimeout(350); }
  }
  return page.evaluate(() => [window.korvane.frameTimes.slice(10, 511), window.korvane.pictureTimes]);
}

try {
  // A player's visit: title, a key, the speed question.
  const page = await browser.newPage({ viewport: { width: 1024, height: 840 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const t0 = Date.now();
  await page.goto(base);
  await page.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null, { timeout: 30000 });
  const loadToTitle = await page.evaluate(() => window.korvane.titleAt - window.korvane.loadedAt);
  // The canvas shows the title as the native headless host draws it: sampled where a pixel and
  // its neighbours share a colour, so that the smooth scaling of the page cannot blur them.
  const titleDir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-title-'));
  for (const f of ['korvane.ttl', 'korvane.win']) fs.copyFileSync(path.join(webDir, f), path.join(titleDir, f));
  execFileSync(exe, ['--headless', '--seed', '1', '--dump-screen', 'title.bin'], { cwd: titleDir, stdio: 'pipe' });
  const title = fs.readFileSync(path.join(titleDir, 'title.bin'));
  const index = (x, y) => (title[(y & 1) * 8192 + (y >> 1) * 80 + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
  const rgb = [[0, 0, 0], [0, 0xaa, 0xaa], [0xaa, 0, 0], [0xaa, 0xaa, 0xaa]];  // cyan-red-grey
  async function showsTitle(page, how) {
    let sampled = 0, matching = 0;
    const seen = new Set();
    for (let y = 2; y < 198; y += 7) {
      for (let x = 2; x < 318; x += 11) {
        const c = index(x, y);
        let flat = true;
        for (let dy = -2; dy <= 2; dy++) for (let dx = -2; dx <= 2; dx++) flat = flat && index(x + dx, y + dy) === c;
        if (!flat) continue;
        sampled++;
        seen.add(c);
        if (near(await screenPixel(page, x, y), rgb[c])) matching++;
      }
    }
    check(sampled > 200 && seen.size >= 3 && matching === sampled,
          `${how}: the title as the native host draws it: ${matching} of ${sampled} samples, colours ${[...seen]}`);
  }
  await showsTitle(page, 'the game in a worker');
  await page.waitForTimeout(400);
  await page.keyboard.press('x');
  await page.waitForTimeout(300);
  const block = await screenPixel(page, 264, 74);
  const text = await screenPixel(page, 300, 100);
  check(near(block, [0xaa, 0xaa, 0xaa]), `speed question: grey block at (264,74), got ${block}`);
  check(near(text, [0, 0, 0]), `speed question: black beside the text, got ${text}`);
  const css = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [parseFloat(c.style.width), parseFloat(c.style.height)];
  });
  check(Math.abs(css[0] / css[1] - 4 / 3) < 0.01, `the canvas keeps 4:3, got ${css}`);
  check(page.workers().length === 1, `the game runs in a worker: ${page.workers().length}`);

  // Where a worker cannot draw on the canvas, the game runs on the page itself, the same.
  {
    const context = await browser.newContext({ viewport: { width: 1024, height: 840 } });
    await context.addInitScript(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    const here = await context.newPage();
    here.on('pageerror', (e) => errors.push(String(e)));
    await here.goto(base);
    await here.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null, { timeout: 30000 });
    check(here.workers().length === 0, `on the page: no worker, got ${here.workers().length}`);
    await showsTitle(here, 'on the page');
    await here.waitForTimeout(400);
    await here.keyboard.press('x');
    await here.waitForTimeout(300);
    check(near(await screenPixel(here, 264, 74), [0xaa, 0xaa, 0xaa]) && near(await screenPixel(here, 300, 100), [0, 0, 0]),
          'on the page: a key brings the speed question');
    await context.close();
  }

  // Play at speed 9 on the page's default machine, the PC, and measure the frames' pacing: how
  // much longer each frame took than its game time (the drawing time charged and 1 ms of delay,
  // some 44 ms, more in frames with sound effects).
  const times = (await play(page, 9))[0];
  check(times.length === 501, `500 frames of play measured, got ${times.length - 1}`);
  const late = [];
  for (let i = 1; i < times.length; i++) {
    late.push((times[i][0] - times[i - 1][0]) - (times[i][1] - times[i - 1][1]));
  }
  late.sort((a, b) => a - b);
  const mean = late.reduce((a, b) => a + b, 0) / late.length;
  const p99 = late[Math.floor(late.length * 0.99)];
  check(errors.length === 0, 'no page errors: ' + errors.join('; '));
  await page.close();

  // At speed 5: from a picture handed over by the game to it shown at a repaint.
  const five = await browser.newPage({ viewport: { width: 1024, height: 840 } });
  await five.goto(base);
  await five.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null, { timeout: 30000 });
  await five.waitForTimeout(400);
  await five.keyboard.press('x');
  await five.waitForTimeout(300);
  const [fiveTimes, pictures] = await play(five, 5);
  const shownLate = pictures.filter(([drawn]) => drawn >= fiveTimes[0][0] && drawn < fiveTimes[fiveTimes.length - 1][0])
    .map(([drawn, shown]) => shown - drawn).sort((a, b) => a - b);
  check(shownLate.length >= 500, `speed 5: a picture shown for every frame, got ${shownLate.length}`);
  const percentile = (q) => shownLate[Math.min(shownLate.length - 1, Math.floor(shownLate.length * q))];
  await five.close();

  // A scripted run on the PC's pace against the native headless run.
  const script = 'x 7 x @f3 up @f9 space @f15 down @f40 space @f90 up';
  const seed = 321;
  const frames = 200;
  const scripted = await browser.newPage();
  await scripted.goto(`${base}?seed=${seed}&machine=pc&maxframes=${frames}&keys=${encodeURIComponent(script)}`);
  await scripted.waitForFunction(() => window.korvane && window.korvane.state === 'ended', null, { timeout: 120000 });
  const status = await scripted.evaluate(() => [window.korvane.frame, window.korvane.status]);
  const webVram = Buffer.from(await scripted.evaluate(() => Array.from(window.korvane.vram())));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-web-'));
  fs.copyFileSync(path.join(webDir, 'korvane.ttl'), path.join(dir, 'korvane.ttl'));
  fs.copyFileSync(path.join(webDir, 'korvane.win'), path.join(dir, 'korvane.win'));
  execFileSync(exe, ['--headless', '--seed', String(seed), '--machine', 'pc', '--keys', script, '--max-frames', String(frames),
                     '--dump-screen', 'native.bin', '--trace', 'native.jsonl'], { cwd: dir, stdio: 'pipe' });
  const nativeVram = fs.readFileSync(path.join(dir, 'native.bin'));
  const nativeTrace = fs.readFileSync(path.join(dir, 'native.jsonl'), 'utf8').split('\n').filter((l) => l);
  const webTrace = await scripted.evaluate(() => window.korvane.trace);
  const firstDiff = nativeTrace.findIndex((l, i) => l !== webTrace[i]);
  check(webTrace.length === nativeTrace.length && firstDiff < 0,
        `scripted run: the same trace as the native run (first difference at frame ${firstDiff + 1}: ` +
        `${webTrace[firstDiff]} vs ${nativeTrace[firstDiff]})`);
  check(status[0] === frames && status[1] === 0, `scripted run stops at frame ${frames}, got ${status}`);
  check(webVram.length === 16384 && webVram.equals(nativeVram),
        'scripted run: video memory identical to the native headless run');
  // A phone is made to feel each ship lost and each shot that hits: a fire-heavy scripted run
  // asks for a short buzz at each frame whose score rose and a long one at each loss, as the
  // native run's trace has them.
  {
    const fire = ['x 7 x'];
    for (let f = 5; f < 300; f += 4) fire.push(`@f${f} space`);
    const felt = await browser.newPage();
    await felt.goto(`${base}?seed=1&machine=pc&maxframes=300&keys=${encodeURIComponent(fire.join(' '))}`);
    await felt.waitForFunction(() => window.korvane && window.korvane.state === 'ended', null, { timeout: 120000 });
    const buzzes = await felt.evaluate(() => window.korvane.buzzes);
    execFileSync(exe, ['--headless', '--seed', '1', '--machine', 'pc', '--keys', fire.join(' '), '--max-frames', '300',
                       '--trace', 'fire.jsonl'], { cwd: dir, stdio: 'pipe' });
    const lines = fs.readFileSync(path.join(dir, 'fire.jsonl'), 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
    const expected = [];
    lines.forEach((l, i) => {
      if (i > 0 && l.lives < lines[i - 1].lives) expected.push(120);
      else if (i > 0 && l.score > lines[i - 1].score) expected.push(30);
    });
    check(expected.includes(30) && expected.includes(120) && buzzes.join() === expected.join(),
          `vibration: a buzz for each hit and each loss: ${buzzes} against the trace's ${expected}`);
    await felt.close();
  }
  // A parameter the command line would refuse is named on the page, and nothing runs.
  for (const [query, expected] of [['machine=vax', "unknown machine 'vax'"],
                                   ['keys=%40fzz', "key script: token 1 '@fzz'"],
                                   ['keys=x%20%40f1%20nokey&maxframes=5', "key script: token 3 'nokey'"],
                                   ['keys=x%00y', "key script: token 1 'x\\x00y'"],
                                   [`keys=${'x+'.repeat(524289)}`, 'keys: longer than 1048576 bytes'],
                                   ['seed=65536', "seed: '65536' is not a seed"],
                                   ['seed=-1', "seed: '-1' is not a seed"],
                                   ['maxframes=12x', "maxframes: '12x' is not a number of frames"]]) {
    const refused = await browser.newPage();
    await refused.goto(`${base}?${query}`);
    await refused.waitForFunction(() => window.korvane && window.korvane.state === 'ended', null, { timeout: 30000 });
    const said = await refused.evaluate(() => [document.getElementById('ended-text').textContent, window.korvane.frame]);
    check(said[0].includes(expected) && said[1] === 0, `${query.slice(0, 40)} is refused: ${said[0].slice(0, 200)} ${said[1]}`);
    await refused.close();
  }
  const wasm = fs.statSync(path.join(webDir, 'korvane.wasm')).size;
  console.log(`web: load to title ${loadToTitle.toFixed(0)} ms; speed 9 pacing on pc over 500 frames: ` +
              `mean lateness ${mean.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms; at speed 5, drawn to shown over ` +
              `${shownLate.length} pictures: median ${percentile(0.5).toFixed(1)} ms, ` +
              `p99 ${percentile(0.99).toFixed(1)} ms; wasm ${wasm} bytes; ` +
              `whole check ${(Date.now() - t0) / 1000} s`);
} finally {
  await browser.close();
  server.close();
}
finish();
