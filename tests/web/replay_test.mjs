// Recordings on the page, in a real browser: a recording made natively, dropped on the page or
// opened with its button, ends on the same state as the native --replay of it; a damaged or
// oversized one is refused with the message the native reader gives, and the game goes on. A game
// played with real keys and cut off (the tab closed, the renderer crashed) is offered back and
// resumes to the frame, score, lives and screen it was kept at, which a native replay of what
// was kept reaches too; New game starts afresh and forgets it; a game that ended, or a stored
// value that is no kept game, leaves nothing to resume; a second tab neither offers nor writes
// over the game the first is playing. Prints how long the resumes took.
// usage: node replay_test.mjs BUILD_WEB_DIR KORVANE_EXE
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, finish, launch, serve } from './harness.mjs';

const [webDir, exeArg] = process.argv.slice(2);
if (!webDir || !exeArg) {
  console.error('usage: node replay_test.mjs BUILD_WEB_DIR KORVANE_EXE');
  process.exit(2);
}
const exe = path.resolve(exeArg);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-replay-'));
for (const f of ['korvane.ttl', 'korvane.win']) fs.copyFileSync(path.join(webDir, f), path.join(work, f));
const korvane = (args) => execFileSync(exe, ['--headless', ...args], { cwd: work, stdio: 'pipe' });
const lines = (name) => fs.readFileSync(path.join(work, name), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
// What the native reader says of a file it refuses: its one line, without the program's name.
function refusal(name) {
  const r = spawnSync(exe, ['--headless', '--replay', name], { cwd: work, encoding: 'utf8' });
  return r.stderr.trim().replace(/^korvane: /, '');
}
const sameJSON = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

const { server, origin } = await serve(webDir);
const base = `${origin}/index.html`;
const browser = await launch();
const state = (page) => page.evaluate(async () => (await window.korvane.settle(), {
  frame: window.korvane.frame, last: window.korvane.last, state: window.korvane.state,
  vram: Array.from(window.korvane.vram() || []),
}));

async function open(context) {
  const page = await context.newPage({ viewport: { width: 800, height: 700 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base);
  await page.waitForFunction(() => window.korvane && (window.korvane.titleAt !== null ||
    document.getElementById('question').open), null, { timeout: 30000 });
  return { page, errors };
}

// Drops a file of these bytes on the picture, as a file manager would.
async function drop(page, name, bytes) {
  const transfer = await page.evaluateHandle(([name, b64]) => {
    const t = new DataTransfer();
    const raw = atob(b64);
    t.items.add(new File([Uint8Array.from(raw, (c) => c.charCodeAt(0))], name));
    return t;
  }, [name, Buffer.from(bytes).toString('base64')]);
  await page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
}

// From the title into play at this speed, with keys as a player presses them: any key, the speed,
// any key at the phase's screen, until frames come.
async function intoPlay(page, speed) {
  for (let i = 0; i < 12 && (await page.evaluate(() => window.korvane.frame)) === 0; i++) {
    const said = await page.evaluate(() => window.korvane.said.slice(-1)[0] || '');
    await page.keyboard.press(/speed/i.test(said) ? speed : 'x');
    await page.waitForTimeout(500);
  }
}

try {
  // ---- Replays: one that ends the game (Esc, then no more), dropped mid-game; one that leaves
  // the game at its play-again question, opened with the button from the title.
  const plays = [
    { name: 'ends.rec', keys: 'x 9 x @f5 right @f6 right @f40 space @f41 up @f60 down @f90 space @f150 esc n', how: 'drop' },
    { name: 'asks.rec', keys: 'x 9 x @f5 right @f6 right @f40 space @f41 up @f60 down @f90 space @f150 esc', how: 'button' },
  ];
  for (const play of plays) {
    korvane(['--seed', play.how === 'drop' ? '321' : '4711', '--machine', play.how === 'drop' ? 'pc' : 'turbo',
             '--keys', play.keys, '--record', play.name]);
    korvane(['--replay', play.name, '--trace', 'native.jsonl', '--dump-screen', 'native.bin']);
    const trace = lines('native.jsonl');
    const end = trace[trace.length - 1];
    const vram = Array.from(fs.readFileSync(path.join(work, 'native.bin')));
    check(trace.some((l) => l.score !== trace[0].score) && trace.some((l) => l.lives !== trace[0].lives),
          `${play.name}: the recorded game changes the score and the lives`);
    const context = await browser.newContext();
    const { page, errors } = await open(context);
    if (play.how === 'drop') {
      await intoPlay(page, '5');  // into the game first: the replay starts it again
      await page.waitForFunction(() => window.korvane.frame > 20, null, { timeout: 20000 });
      await drop(page, play.name, fs.readFileSync(path.join(work, play.name)));
      await page.waitForFunction(() => window.korvane.state === 'ended', null, { timeout: 60000 });
    } else {
      await page.setInputFiles('#recording-file', path.join(work, play.name));
      await page.waitForFunction((f) => window.korvane.frame === f, end.frame, { timeout: 60000 });
      await page.waitForTimeout(1000);  // at the question: no frame comes
    }
    const got = await state(page);
    check(sameJSON(got.last, end), `${play.name} (${play.how}): the page ends as --replay does:\n  ${JSON.stringify(got.last)}\n  ${JSON.stringify(end)}`);
    check(got.frame === end.frame, `${play.name}: frame ${got.frame}, natively ${end.frame}`);
    check(sameBytes(got.vram, vram), `${play.name}: the video memory as --replay leaves it`);
    check(got.state === (play.how === 'drop' ? 'ended' : 'running'), `${play.name}: state ${got.state}`);
    if (play.how === 'drop') {
      // Dropped again on the ended game: it plays again, to the same end.
      await drop(page, play.name, fs.readFileSync(path.join(work, play.name)));
      await page.waitForFunction(() => window.korvane.state === 'running', null, { timeout: 10000 });
      await page.waitForFunction(() => window.korvane.state === 'ended', null, { timeout: 60000 });
      const again = await state(page);
      check(sameJSON(again.last, end) && sameBytes(again.vram, vram), `${play.name}: dropped on the ended game, plays to the same end`);
    }
    check(errors.length === 0, `${play.name}: no page errors: ${errors}`);
    if (play.how === 'button') {
      // The recording used up, the keys are the player's: Y at the question plays again.
      await page.keyboard.press('y');
      await page.waitForTimeout(500);
      const said = await page.evaluate(() => window.korvane.said.slice(-1)[0] || '');
      check(/speed/i.test(said), `after the replay the player's Y plays again, to the speed question: '${said}'`);
    }
    await context.close();
  }

  // ---- Refused files: the native reader's message, in sight, and the game plays on.
  {
    const bad = [
      { name: 'cut.rec', bytes: Buffer.from('korvane-recording 1\nseed 5\nkey 3 120 45\n') },
      { name: 'foreign.rec', bytes: Buffer.from('GIF89a\x01\x00\x01\x00') },
      { name: 'huge.rec', bytes: Buffer.concat([Buffer.from('korvane-recording 1\nseed 1\n'), Buffer.alloc(4 << 20, 10)]) },
    ];
    const context = await browser.newContext();
    const { page, errors } = await open(context);
    await page.keyboard.press('x');
    for (const b of bad) {
      fs.writeFileSync(path.join(work, b.name), b.bytes);
      const want = refusal(b.name);
      const before = await page.evaluate(() => window.korvane.frame);
      if (b.name === 'huge.rec') await page.setInputFiles('#recording-file', path.join(work, b.name));
      else await drop(page, b.name, b.bytes);
      await page.waitForFunction((w) => window.korvane.notice === w, want, { timeout: 10000 }).catch(() => {});
      const shown = await page.evaluate(() => {
        const n = document.getElementById('notice');
        const r = n.getBoundingClientRect();
        return { text: window.korvane.notice, visible: !n.hidden && r.width > 0 && r.height > 0 };
      });
      check(shown.text === want && shown.visible, `${b.name}: shows '${want}', got '${shown.text}' (visible ${shown.visible})`);
      await page.evaluate(() => { window.korvane.notice = null; });
      const st = await state(page);
      check(st.state === 'running' && st.frame >= before, `${b.name}: the game goes on (${st.state})`);
    }
    check(errors.length === 0, `refused files: no page errors: ${errors}`);
    await context.close();
  }

  // ---- Resuming a game played in the page with real keys.
  const resumeTimes = [];
  async function playUntilChanged(page) {
    await intoPlay(page, '9');
    const first = await page.evaluate(() => window.korvane.last);
    const deadline = Date.now() + 60000;
    for (let i = 0; Date.now() < deadline; i++) {
      await page.keyboard.press(['Space', 'ArrowUp', 'Space', 'ArrowDown'][i % 4]);
      await page.waitForTimeout(150);
      const now = await page.evaluate(() => window.korvane.last);
      if (now && first && now.lives !== first.lives && now.score !== first.score && now.lives > 1) return now;
      if (now && now.lives <= 2) break;  // stopped well before the game ends
    }
    const now = await page.evaluate(() => window.korvane.last);
    return now && first && (now.lives !== first.lives || now.score !== first.score) ? now : null;
  }
  async function stopped(page) {
    // Blurred, the game waits where it is, and the page writes what it keeps within a second.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForTimeout(1500);
    const st = await state(page);
    return { st, kept: await keptText(page) };
  }
  const keptText = (page) => page.evaluate(() => {
    let text = '';
    for (let i = 0; localStorage.getItem('korvane.kept.' + i) !== null; i++) text += localStorage.getItem('korvane.kept.' + i);
    return text;
  });
  for (const ending of ['closed', 'crashed']) {
    const context = await browser.newContext();
    let { page, errors } = await open(context);
    const changed = await playUntilChanged(page);
    check(changed !== null, `${ending}: played into the game, the score or the lives changed`);
    const { st: before, kept } = await stopped(page);
    if (ending === 'closed') {
      await page.close();
    } else {
      const cdp = await context.newCDPSession(page);
      const crashed = new Promise((r) => page.once('crash', r));
      cdp.send('Page.crash').catch(() => {});
      await crashed;
      await page.close();
    }
    ({ page, errors } = await open(context));
    const asked = await page.evaluate(() => {
      const q = document.getElementById('question');
      return { open: q.open, role: q.getAttribute('role'), text: q.textContent,
               focused: document.activeElement && document.activeElement.id };
    });
    check(asked.open && asked.role === 'alertdialog' && /Resume it where it stopped\?/.test(asked.text) &&
          asked.focused === 'resume-yes', `${ending}: the page asks to resume: ${JSON.stringify(asked)}`);
    await page.keyboard.press('y');
    await page.waitForFunction(() => window.korvane.handedOverAt !== undefined, null, { timeout: 60000 });
    const after = await state(page);
    resumeTimes.push([before.frame, await page.evaluate(() => window.korvane.handedOverAt - window.korvane.resumeAsked)]);
    check(sameJSON(after.last, before.last) && after.frame === before.frame,
          `${ending}: resumed where it stopped:\n  ${JSON.stringify(after.last)}\n  ${JSON.stringify(before.last)}`);
    const differ = after.vram.filter((v, i) => v !== before.vram[i]).length;
    check(sameBytes(after.vram, before.vram), `${ending}: the screen as it was (${differ} bytes differ)`);
    // What was kept is the game: natively replayed, it passes the same frame in the same state.
    const marks = kept.trim().split('\n');
    const lastEnd = marks.filter((l) => l.startsWith('end ')).pop();
    fs.writeFileSync(path.join(work, 'kept.rec'), marks.filter((l) => !l.startsWith('end ')).join('\n') + '\n' + lastEnd + '\n');
    korvane(['--replay', 'kept.rec', '--trace', 'kept.jsonl']);
    const nativeLine = lines('kept.jsonl').find((l) => l.frame === before.frame);
    check(sameJSON(nativeLine, before.last), `${ending}: the native replay of what was kept passes frame ${before.frame} as the page had it`);
    // Paused: nothing moves until a key, which plays on and is only that.
    const held = await page.evaluate(() => document.getElementById('status').textContent);
    check(/Paused where the game stopped/.test(held), `${ending}: says it is paused: '${held}'`);
    await page.waitForTimeout(600);
    check((await page.evaluate(() => window.korvane.frame)) === before.frame, `${ending}: held until a key`);
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction((f) => window.korvane.frame > f + 5, before.frame, { timeout: 10000 }).catch(() => {});
    check((await page.evaluate(() => window.korvane.frame)) > before.frame + 5, `${ending}: a key plays on`);
    check(errors.length === 0, `${ending}: no page errors: ${errors}`);

    if (ending === 'closed') {
      // New game: a fresh game at its title, and the cut-off one is forgotten.
      await page.waitForTimeout(1500);
      await page.close();
      ({ page } = await open(context));
      check(await page.evaluate(() => document.getElementById('question').open), 'closed again: asked again');
      await page.keyboard.press('n');
      await page.waitForFunction(() => window.korvane.titleAt !== null, null, { timeout: 20000 });
      const fresh = await state(page);
      check(fresh.state === 'running' && fresh.frame === 0, `New game: a fresh game (frame ${fresh.frame})`);
      await page.waitForTimeout(1500);
      await page.close();
      ({ page } = await open(context));
      check(!(await page.evaluate(() => document.getElementById('question').open)),
            'after New game and a game still at its title, nothing is offered');
      // A game played to its end leaves nothing to resume.
      await playUntilChanged(page);
      await page.keyboard.press('Escape');
      await page.waitForTimeout(500);
      await page.keyboard.press('n');
      await page.waitForFunction(() => window.korvane.state === 'ended', null, { timeout: 20000 });
      await page.close();
      ({ page } = await open(context));
      check(!(await page.evaluate(() => document.getElementById('question').open)),
            'a game that ended leaves nothing to resume');
      // A stored value that is no kept game: said so, and a new game.
      // Written from another address of the site, where no game runs to overwrite it.
      await page.close();
      page = await context.newPage();
      await page.goto(`${origin}/icon.svg`);
      await page.evaluate(() => localStorage.setItem('korvane.kept.0', 'volume = 40\u00ff\nend 3\n'));
      await page.close();
      ({ page, errors } = await open(context));
      const damaged = await page.evaluate(() => ({ notice: window.korvane.notice, state: window.korvane.state,
        asked: document.getElementById('question').open }));
      check(!damaged.asked && damaged.state === 'running' &&
            /^'korvane.kept' is not a korvane recording; it cannot be resumed$/.test(damaged.notice || ''),
            `a damaged kept game: said so, and a new game: ${JSON.stringify(damaged)}`);
      check(errors.length === 0, `damaged kept game: no page errors: ${errors}`);
    }
    await context.close();
  }
  // Two tabs: the second, opened while the first plays, offers nothing and writes over nothing;
  // once the first is gone, the next tab offers the first one's game, whole.
  {
    const context = await browser.newContext();
    const first = await open(context);
    check(await playUntilChanged(first.page) !== null, 'two tabs: the first plays into the game');
    const { st: before, kept } = await stopped(first.page);
    const second = await open(context);
    check(!(await second.page.evaluate(() => document.getElementById('question').open)),
          'two tabs: the second offers nothing while the first plays');
    await intoPlay(second.page, '9');
    await second.page.keyboard.press('Space');
    await second.page.waitForTimeout(1500);
    check((await keptText(second.page)) === kept, 'two tabs: the second writes nothing over what the first keeps');
    await second.page.close();
    await first.page.close();
    const third = await open(context);
    check(await third.page.evaluate(() => document.getElementById('question').open),
          'two tabs: with the first gone, its game is offered');
    await third.page.keyboard.press('y');
    await third.page.waitForFunction(() => window.korvane.handedOverAt !== undefined, null, { timeout: 60000 });
    const after = await state(third.page);
    check(sameJSON(after.last, before.last) && after.frame === before.frame,
          `two tabs: the first one's game resumed where it stopped (frame ${after.frame}, ${before.frame})`);
    check(first.errors.length + second.errors.length + third.errors.length === 0, 'two tabs: no page errors');
    await context.close();
  }
  console.log('replay: resumed ' + resumeTimes.map(([f, ms]) => `${f} frames in ${ms.toFixed(0)} ms`).join(', '));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
finish();
