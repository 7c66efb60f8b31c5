// What the page costs the machine while the game plays at speed 9 on the PC's pace, in the
// installed Chromium (headless): the CPU time of every browser process as a share of one core,
// and where the page's own thread spends it (script, style and layout, the rest), with the
// functions that took most of it. Give two built pages (build-web folders) to compare them
// side by side, measured in turns. Also the wasm's size and the time from load to title.
//
// usage: node bench/page_cpu.mjs BUILD_WEB_DIR [BUILD_WEB_DIR...]
//   SECONDS=15    how long each measurement plays   ROUNDS=2   turns of each folder
//   README=FILE   rewrite the README's row of the page's figures with the first folder's
import fs from 'node:fs';
import path from 'node:path';
import { launch, serve } from '../tests/web/harness.mjs';

const dirs = process.argv.slice(2);
if (!dirs.length) {
  console.error('usage: node bench/page_cpu.mjs BUILD_WEB_DIR [BUILD_WEB_DIR...]');
  process.exit(2);
}
const seconds = Number(process.env.SECONDS || 15);
const rounds = Number(process.env.ROUNDS || 2);
const browser = await launch();
const system = await browser.newBrowserCDPSession();

const hz = 100;  // the kernel's clock ticks a second (getconf CLK_TCK)
async function cpuTimes() {
  const { processInfo } = await system.send('SystemInfo.getProcessInfo');
  const by = {};
  const threads = {};
  for (const p of processInfo) {
    by[p.type] = (by[p.type] || 0) + p.cpuTime;
    if (p.type !== 'renderer') continue;
    // The renderer's threads by name: the page's own, the game's worker, the compositor, audio.
    for (const t of fs.readdirSync(`/proc/${p.id}/task`)) {
      try {
        const stat = fs.readFileSync(`/proc/${p.id}/task/${t}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[0-9]+$/, '');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        threads[name] = (threads[name] || 0) + (Number(f[11]) + Number(f[12])) / hz;
      } catch { /* a thread that ended */ }
    }
  }
  return { by, threads };
}

async function measure(dir) {
  const { server, origin } = await serve(dir);
  const page = await browser.newPage({ viewport: { width: 1024, height: 840 } });
  const cdp = await page.context().newCDPSession(page);
  await page.goto(`${origin}/index.html?seed=1`);
  await page.waitForFunction(() => window.korvane && window.korvane.titleAt !== null, null, { timeout: 30000 });
  const loadToTitle = await page.evaluate(() => window.korvane.titleAt - window.korvane.loadedAt);
  await page.waitForTimeout(400);
  await page.keyboard.press('x');
  await page.waitForTimeout(400);
  await page.keyboard.press('9');
  // The phase screens and the play-again question are answered as they come; these keys do
  // nothing in play, so the cave scrolls for most of the time.
  let playing = true;
  const keeper = (async () => {
    while (playing) {
      for (const k of ['x', 'y', '9']) {
        if (!playing) break;
        await page.keyboard.press(k);
        await page.waitForTimeout(300);
      }
    }
  })();
  await page.waitForTimeout(2000);
  await cdp.send('Performance.enable');
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  // An older page, whose game ran on the page's thread, has no settle().
  const frameNow = () => page.evaluate(async () => {
    if (window.korvane.settle) await window.korvane.settle();
    return window.korvane.frame;
  });
  const frame0 = await frameNow();
  const m0 = await metrics();
  const c0 = await cpuTimes();
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (Date.now() - t0) / 1000;
  const c1 = await cpuTimes();
  const m1 = await metrics();
  const frames = (await frameNow()) - frame0;
  // Then a shorter sampling profile, apart, for its own cost.
  const p0 = Date.now();
  await cdp.send('Profiler.start');
  await page.waitForTimeout(Math.min(5, seconds) * 1000);
  const { profile } = await cdp.send('Profiler.stop');
  const profiled = (Date.now() - p0) / 1000;
  playing = false;
  await keeper;
  await page.close();
  server.close();

  const share = (s) => 100 * s / wall;
  const cpu = {};
  for (const type of Object.keys(c1.by)) cpu[type] = share(c1.by[type] - (c0.by[type] || 0));
  const threads = {};
  for (const t of Object.keys(c1.threads)) threads[t] = share(c1.threads[t] - (c0.threads[t] || 0));
  const d = (name) => share(m1[name] - m0[name]);
  // Self time by function, from the sampling profile.
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url ? path.basename(f.url) : 'anonymous'})`;
    self.set(name, (self.get(name) || 0) + (dt[i] || 0) * wall / profiled);
  });
  const top = [...self.entries()].filter(([n]) => n !== '(idle)')
    .sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, us]) => `${n} ${share(us / 1e6).toFixed(2)}`);
  return {
    total: Object.values(cpu).reduce((a, b) => a + b, 0), cpu, threads, frames, loadToTitle,
    task: d('TaskDuration'), script: d('ScriptDuration'),
    styleLayout: d('RecalcStyleDuration') + d('LayoutDuration'), top,
    wasm: fs.statSync(path.join(dir, 'korvane.wasm')).size,
  };
}

const results = dirs.map(() => []);
try {
  for (let r = 0; r < rounds; r++) {
    for (let i = 0; i < dirs.length; i++) results[i].push(await measure(dirs[i]));
  }
} finally {
  await browser.close();
}

const pct = (v) => v.toFixed(1) + ' %';
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
console.log(`speed 9 on pc, ${seconds} s a turn, ${rounds} turns; CPU as a share of one core`);
dirs.forEach((dir, i) => {
  for (const m of results[i]) {
    const kinds = Object.entries(m.cpu).filter(([, v]) => v >= 0.05).map(([k, v]) => `${k} ${pct(v)}`).join(', ');
    console.log(`${dir}: all ${pct(m.total)} (${kinds}); page thread ${pct(m.task)}: script ${pct(m.script)}, ` +
                `style+layout ${pct(m.styleLayout)}; ${m.frames} frames; load to title ${m.loadToTitle.toFixed(0)} ms`);
    const named = Object.entries(m.threads).filter(([, v]) => v >= 0.5).sort((a, b) => b[1] - a[1])
      .map(([k, v]) => `${k} ${pct(v)}`).join(', ');
    console.log(`  renderer's threads (chromium: its main thread): ${named}`);
    console.log(`  most self time (% of a core): ${m.top.join('; ')}`);
  }
});
// The renderer's main thread (named as the process is) runs the page's script; the game runs
// and draws in its worker.
const mainThread = (m) => m.threads.chromium || 0;
const gameWorker = (m) => m.threads.DedicatedWorker || 0;
const figures = [['all processes', (m) => m.total], ['renderer', (m) => m.cpu.renderer || 0],
                 ["the page's thread", mainThread], ["the game's worker", gameWorker]];
for (let i = 1; i < dirs.length; i++) {
  const ratios = figures.map(([what, f]) => {
    const base = median(results[0].map(f)), other = median(results[i].map(f));
    const ratio = base > 0 ? `${(other / base).toFixed(2)}x` : 'new';
    return `${what} ${ratio} (${pct(other)} against ${pct(base)})`;
  });
  console.log(`${dirs[i]} against ${dirs[0]}, medians: ${ratios.join('; ')}`);
}
if (process.env.README) {
  // The row is rewritten in place, the file replaced only once the new text is whole.
  const first = results[0];
  const row = '| the web build in headless Chromium (`make bench-web`: `bench/page_cpu.mjs`, ' +
    `${seconds} s of play at speed 9 on \`pc\`, median of ${rounds}): \`korvane.wasm\`; load to title; CPU as a ` +
    "share of one core: the page's thread / the game's worker / the renderer (both and the rest) / every process " +
    'of the browser | ' +
    `${Math.round(first[0].wasm / 1024)} KB; ${median(first.map((m) => m.loadToTitle)).toFixed(0)} ms; ` +
    `${pct(median(first.map(mainThread)))} / ${pct(median(first.map(gameWorker)))} / ` +
    `${pct(median(first.map((m) => m.cpu.renderer || 0)))} / ` +
    `${pct(median(first.map((m) => m.total)))} |`;
  const text = fs.readFileSync(process.env.README, 'utf8');
  const lines = text.split('\n');
  const at = lines.findIndex((l) => l.startsWith('| the web build'));
  if (at < 0) {
    console.error(`page_cpu: no row of the web build in ${process.env.README}`);
    process.exit(1);
  }
  lines[at] = row;
  fs.writeFileSync(process.env.README + '.page', lines.join('\n'));
  fs.renameSync(process.env.README + '.page', process.env.README);
  console.log(row);
}
