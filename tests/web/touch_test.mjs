// The page on a phone and around the keyboard, in the installed Chromium with touch emulation:
// a game played by touch alone from the title to the play-again question; the picture as large
// as the phone allows, upright and on its side, with the controls beside it; a key held across
// a lost focus let go; the message a page opened from the disk shows.
// usage: node touch_test.mjs BUILD_WEB_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, finish, launch, serve, showsSpeedQuestion } from './harness.mjs';

const [webDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node touch_test.mjs BUILD_WEB_DIR');
  process.exit(2);
}
const { server, origin } = await serve(webDir);
const base = `${origin}/index.html`;
const browser = await launch();
const phone = (width, height) => ({ viewport: { width, height }, deviceScaleFactor: 3,
                                    hasTouch: true, isMobile: true });

async function waitFor(page, what, timeout = 15000, arg = null) {
  try {
    await page.waitForFunction(what, arg, { timeout, polling: 50 });
    return true;
  } catch { return false; }
}
// The game's frame, once the page has heard all the game did up to its wait.
const frameNow = (page) => page.evaluate(async () => { await window.korvane.settle(); return window.korvane.frame; });
// The play-again question: a cleared screen but for its line of text at y 80.
const asksPlayAgain = (page) => page.evaluate(() => {
  const v = window.korvane.vram();
  const row = (y) => v.subarray((y & 1) * 8192 + (y >> 1) * 80, (y & 1) * 8192 + (y >> 1) * 80 + 80);
  let above = 0, text = 0;
  for (let y = 0; y < 78; y++) above += row(y).some((b) => b !== 0);
  for (let y = 80; y < 88; y++) text += row(y).some((b) => b !== 0);
  return above === 0 && text > 0;
});
const last = (page) => page.evaluate(() => window.korvane.last);

// Every trace line from now on, parsed, in window.lines.
async function recordLines(page) {
  await page.evaluate(() => { window.lines = window.korvane.watchLines(); });
}

// The centre of an element in CSS pixels.
async function centre(page, selector) {
  const b = await page.locator(selector).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Fingers on the screen through the DevTools protocol, which playwright's tap cannot hold.
async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  const down = new Map();
  const send = (type) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: [...down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id })) });
  return {
    async press(id, at) { down.set(id, at); await send('touchStart'); },
    async liftAll() { down.clear(); await send('touchEnd'); },
  };
}

try {
  // The layout on a phone, upright, turned on its side and back: the picture fills the limiting
  // side, the controls sit beside it and never over it or each other, each a thumb's size with
  // its label inside; upright, the pad and Fire are at the bottom.
  const turned = await browser.newPage(phone(390, 844));
  await turned.goto(base);
  await waitFor(turned, () => window.korvane && window.korvane.titleAt !== null);
  for (const [w, h] of [[390, 844], [844, 390], [390, 844]]) {
    const page = turned;
    await page.setViewportSize({ width: w, height: h });
    await page.waitForTimeout(200);
    const got = await page.evaluate(() => {
      const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
      const screen = r(document.getElementById('screen'));
      const buttons = [...document.querySelectorAll('#touch button, #bar button')].filter((b) => b.offsetParent !== null);
      const small = buttons.filter((b) => b.offsetWidth < 44 || b.offsetHeight < 44 ||
                                          b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight)
        .map((b) => `${b.textContent} ${b.offsetWidth}x${b.offsetHeight}`);
      return { screen, controls: buttons.map(r), small, touch: !document.getElementById('touch').hidden,
               pad: r(document.getElementById('pad')), fire: r(document.getElementById('fire')) };
    });
    const [l, t, r, b] = got.screen;
    const limiting = Math.min(w, h), side = w < h ? r - l : b - t;
    check(side >= 0.9 * limiting, `${w}x${h}: the picture fills ${side} of ${limiting} CSS pixels`);
    check(Math.abs((r - l) / (b - t) - 4 / 3) < 0.01, `${w}x${h}: the picture keeps 4:3, got ${got.screen}`);
    const over = got.controls.filter(([cl, ct, cr, cb]) => cl < r && cr > l && ct < b && cb > t);
    const outside = got.controls.filter(([cl, ct, cr, cb]) => cl < 0 || ct < 0 || cr > w || cb > h);
    const overlapping = got.controls.filter(([al, at, ar, ab], i) => got.controls.some(([bl, bt, br, bb], j) =>
      i !== j && al < br && ar > bl && at < bb && ab > bt));
    check(got.touch && got.controls.length >= 20 && over.length === 0 && outside.length === 0 &&
          overlapping.length === 0,
          `${w}x${h}: ${got.controls.length} controls, ${over.length} over the picture, ` +
          `${outside.length} off the screen, ${overlapping.length} over each other`);
    check(got.small.length === 0, `${w}x${h}: every control 44 CSS pixels or more with its label inside: ${got.small}`);
    if (h > w) {
      check(got.pad[3] >= 0.9 * h && got.fire[3] >= 0.85 * h,
            `${w}x${h}: the pad and Fire at the bottom, where the thumbs are: bottoms ${got.pad[3]}, ${got.fire[3]}`);
    }
  }
  await turned.close();

  // A game by touch alone: a tap on the title, a tapped digit, a tap to start; a held
  // direction moves the ship, Fire with the direction still held fires; Esc, then N at the
  // play-again question.
  {
    const page = await browser.newPage(phone(390, 844));
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.addInitScript(() => {
      window.vibrations = [];
      navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
    });
    await page.goto(base);
    await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
    await page.waitForTimeout(400);
    const tapScreen = async () => { const c = await centre(page, '#screen'); await page.touchscreen.tap(c.x, c.y); };
    await tapScreen();
    await page.waitForTimeout(400);
    check(await showsSpeedQuestion(page), 'touch: a tap on the title brings the speed question');
    const five = await centre(page, '#keyrow [data-code="Digit5"]');
    await page.touchscreen.tap(five.x, five.y);
    // The phase screen takes a key once it is drawn: tap until the game is under way.
    for (let i = 0; i < 10 && !(await waitFor(page, () => window.korvane.frame > 0, 1000)); i++) {
      await tapScreen();
    }
    check(await waitFor(page, () => window.korvane.frame > 20), 'touch: the game is under way');
    await recordLines(page);
    const livesAtStart = (await last(page)).lives;
    const hand = await fingers(page);
    const x0 = (await last(page)).ship_x;
    await hand.press(0, await centre(page, '#pad .right'));
    await page.waitForTimeout(900);
    const x1 = (await last(page)).ship_x;
    // Held past the keyboard's repeat delay: the game reads one key a frame and drops the
    // rest, so a press in the same frame as a repeat of right can be lost, as on the PC.
    await hand.press(1, await centre(page, '#fire'));
    await page.waitForTimeout(1200);
    await hand.liftAll();
    await page.waitForTimeout(200);
    const lines = await page.evaluate(() => window.lines);
    check(x1 >= x0 + 16, `touch: a held right moves the ship (and repeats): x ${x0} -> ${x1}`);
    // A shot's frame is longer by the laser's 25 ms pause and sounds the laser's tone.
    const fired = lines.some((l, i) => i > 0 && l.tone !== lines[i - 1].tone &&
                                       l.clock_us - lines[i - 1].clock_us >= 25000 + 40000);
    check(fired, 'touch: Fire held with right still held fires: ' +
          lines.map((l) => [l.ship_x, l.tone].join('/')).join(' '));
    // Down held dives the ship into the rock: the loss of a ship is felt.
    const lives = (await last(page)).lives;
    await hand.press(0, await centre(page, '#pad .down'));
    const lost = await waitFor(page, (n) => window.korvane.last.lives < n, 20000, lives);
    await hand.liftAll();
    const [buzzed, livesNow] = await page.evaluate(() => [window.vibrations, window.korvane.last.lives]);
    const losses = livesAtStart - livesNow;
    check(lost && buzzed.filter((ms) => ms === 120).length === losses,
          `touch: each lost ship vibrates (${losses} lost, vibrations ${buzzed})`);
    // Esc, again while a lost ship's new section is drawn (it drops the keys pressed meanwhile).
    const esc = await centre(page, '#keyrow [data-code="Escape"]');
    for (let i = 0; i < 10 && !(await asksPlayAgain(page)); i++) {
      await page.touchscreen.tap(esc.x, esc.y);
      await page.waitForTimeout(800);
    }
    check(await asksPlayAgain(page), 'touch: Esc ends the game and asks to play again');
    const no = await centre(page, '#keyrow [data-code="KeyN"]');
    await page.touchscreen.tap(no.x, no.y);
    for (let i = 0; i < 5 && !(await waitFor(page, () => window.korvane.state === 'ended', 1000)); i++) {
      await tapScreen();
    }
    check(await page.evaluate(() => window.korvane.state === 'ended'), 'touch: N at the play-again question ends it');
    check(errors.length === 0, 'touch: no page errors: ' + errors.join('; '));
    await page.close();
  }

  // A key held when the window loses the focus is let go: the ship stops, and the game's clock
  // stands still while the focus is away.
  {
    const page = await browser.newPage({ viewport: { width: 1024, height: 840 } });
    await page.goto(base);
    await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
    for (const k of ['x', '5']) { await page.waitForTimeout(400); await page.keyboard.press(k); }
    for (let i = 0; i < 10 && !(await waitFor(page, () => window.korvane.frame > 0, 1000)); i++) {
      await page.keyboard.press('Enter');
    }
    await waitFor(page, () => window.korvane.frame > 20);
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(700);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    const frameAtBlur = await frameNow(page);
    await page.waitForTimeout(500);
    const frameAfter = await frameNow(page);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.waitForTimeout(200);
    // A hidden tab stands still too.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const frameAtHide = await frameNow(page);
    await page.waitForTimeout(500);
    const frameHidden = await frameNow(page);
    await setHidden(false);
    check(frameHidden - frameAtHide <= 1, `hidden: the game stands still (frames ${frameAtHide} -> ${frameHidden})`);
    await recordLines(page);
    await page.waitForTimeout(1200);
    const lines = await page.evaluate(() => window.lines);
    await page.keyboard.up('ArrowRight');
    const xs = lines.map((l) => l.ship_x);
    check(frameAfter - frameAtBlur <= 1, `blur: the game stands still (frames ${frameAtBlur} -> ${frameAfter})`);
    // Still short of the right edge, and no step to the right since (a lost ship goes back).
    check(xs.length > 5 && xs[0] > 105 && xs[0] < 222 && xs.every((x, i) => i === 0 || x <= xs[i - 1]),
          `blur: the held right is let go: x ${xs}`);
    check(await waitFor(page, () => window.korvane.frame > 0), 'blur: the game goes on after the focus returns');
    await page.close();
  }

  // The page explains itself; the browser keeps its own keys; a gamepad plays.
  {
    const page = await browser.newPage({ viewport: { width: 1024, height: 840 } });
    await page.addInitScript(() => {
      window.pad = { buttons: Array.from({ length: 17 }, () => ({ pressed: false })), axes: [0, 0, 0, 0] };
      navigator.getGamepads = () => [window.pad];
    });
    await page.goto(base);
    await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
    const about = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content || '',
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href') || '',
      touch: !document.getElementById('touch').hidden,
    }));
    check(about.description.length > 40 && about.icon && !about.touch,
          `desktop: a description, a favicon and no touch controls: ${JSON.stringify(about)}`);
    await page.click('#help-button');
    const help = await page.locator('#help').innerText();
    check(['Arrow keys', 'Space', 'Esc', '0 is the slowest', 'Fire', 'gamepad'].every((w) => help.includes(w)),
          `desktop: the help names the keys, the speeds and the touch controls: ${help.slice(0, 80)}...`);
    await page.click('#help-close');
    const kept = await page.evaluate(() => ['F5', 'Tab', 'F11', 'F12', 'KeyX', 'ArrowUp'].map((code) => {
      const e = new KeyboardEvent('keydown', { code, cancelable: true, bubbles: true });
      window.dispatchEvent(e);
      return !e.defaultPrevented;
    }));
    check(kept.join() === 'true,true,true,true,false,false',
          `desktop: F5, Tab, F11 and F12 reach the browser, game keys do not: ${kept}`);
    await page.keyboard.press('Escape');  // the synthetic X and up above went to the game's title
    await page.waitForTimeout(400);
    await page.evaluate(() => {
      window.pad.buttons[9].pressed = true;  // Start
      window.dispatchEvent(new Event('gamepadconnected'));
    });
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.pad.buttons[9].pressed = false; });
    await page.waitForTimeout(400);
    check(await showsSpeedQuestion(page), 'gamepad: Start goes on from the title to the speed question');
    await page.close();
  }

  // Keyboard players: Enter and Space on a focused button act on it and never reach the game;
  // Help is a dialog that takes the focus, holds the game and gives the focus back on Esc;
  // Ctrl+M turns the sound off and on; what the game asks is said in a live region.
  {
    const page = await browser.newPage({ viewport: { width: 1024, height: 840 } });
    await page.goto(base);
    await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
    await page.waitForTimeout(400);
    const dialog = () => page.evaluate(() => {
      const h = document.getElementById('help');
      return { open: h.open, modal: h.matches(':modal'), inside: h.contains(document.activeElement),
               focus: document.activeElement.id };
    });
    await page.focus('#help-button');
    await page.keyboard.press('Enter');
    const opened = await dialog();
    check(opened.open && opened.modal && opened.inside, `keyboard: Enter on Help opens it as a dialog with the focus: ${JSON.stringify(opened)}`);
    await page.keyboard.press('Escape');
    const closed = await dialog();
    check(!closed.open && closed.focus === 'help-button', `keyboard: Esc closes Help, the focus back on its button: ${JSON.stringify(closed)}`);
    await page.focus('#mute');
    await page.keyboard.press('Space');
    const muted = await page.locator('#mute').innerText();
    await page.keyboard.press('Control+m');
    const unmuted = await page.locator('#mute').innerText();
    check(muted === 'Sound on' && unmuted === 'Mute', `keyboard: Space on Mute, then Ctrl+M: "${muted}", "${unmuted}"`);
    await page.waitForTimeout(300);
    check(!(await showsSpeedQuestion(page)), 'keyboard: the keys on the buttons did not reach the game');
    const help = await page.locator('#help').textContent();
    check(help.includes('Ctrl+M'), 'keyboard: Help names Ctrl+M');

    const said = () => page.evaluate(() => [document.getElementById('said').textContent, window.korvane.said.join(' | ')]);
    await page.keyboard.press('x');
    await waitFor(page, () => document.getElementById('said').textContent.includes('game speed'), 5000);
    const speed = await said();
    await page.keyboard.press('5');
    await waitFor(page, () => document.getElementById('said').textContent.includes('Phase 1'), 5000);
    const phase = await said();
    check(speed[0].includes('Enter the game speed, 0 to 9') && phase[0].includes('Phase 1. Press any key') &&
          await page.evaluate(() => document.getElementById('said').getAttribute('aria-live')) === 'polite',
          `screen reader: the speed question and the phase screen are said: ${phase[1]}`);
    await page.keyboard.press('x');
    await waitFor(page, () => window.korvane.frame > 20);
    await page.click('#help-button');
    const frameAtOpen = await frameNow(page);
    await page.waitForTimeout(500);
    const frameOpen = await frameNow(page);
    await page.keyboard.press('Escape');
    check(frameOpen - frameAtOpen <= 1, `Help: the game waits while it is open (frames ${frameAtOpen} -> ${frameOpen})`);
    check(await waitFor(page, (n) => window.korvane.frame > n + 5, 5000, frameOpen), 'Help: the game goes on once it is closed');
    await page.keyboard.press('Escape');
    await waitFor(page, () => document.getElementById('said').textContent.includes('play again'), 10000);
    const over = await said();
    const score = await page.evaluate(() => window.korvane.last.score);
    check(over[0] === `Game over. Final score ${score}. Would you like to play again? Y or N.`,
          `screen reader: the final score and the play-again question are said: "${over[0]}"`);
    await page.close();
  }

  // Every message the page shows is in sight in every layout, over the picture and clear of
  // the controls: a file missing from the published folder (the WebAssembly, or the script
  // that reports the others), a page opened from the disk, a browser without WebAssembly, and
  // the pause while the focus is away.
  {
    // The page's folder without one of its files, or with that file's text replaced.
    const without = async (file, text = null) => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-404-'));
      for (const f of fs.readdirSync(webDir)) {
        if (f !== file && fs.statSync(path.join(webDir, f)).isFile()) fs.copyFileSync(path.join(webDir, f), path.join(dir, f));
      }
      if (text !== null) fs.writeFileSync(path.join(dir, file), text);
      return { ...(await serve(dir)), dir };
    };
    const noWasm = await without('korvane.wasm');
    const noPage = await without('korvane-page.js');
    const noGame = await without('korvane-game.js');
    const noGlue = await without('korvane.js');
    const brokenGame = await without('korvane-game.js', "throw new Error('the game broke');");
    const messages = [
      ['no WebAssembly file', `${noWasm.origin}/index.html`, null, 'could not start'],
      ['no page script', `${noPage.origin}/index.html`, null, '(korvane-page.js) could not be loaded'],
      ['no game script', `${noGame.origin}/index.html`, null, '(korvane-game.js) could not be loaded'],
      ['no game script, on the page', `${noGame.origin}/index.html`,
       () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }, '(korvane-game.js) could not be loaded'],
      ['a game script that fails', `${brokenGame.origin}/index.html`, null,
       'Korvane stopped with an error: Uncaught Error: the game broke'],
      ['a game script that fails, on the page', `${brokenGame.origin}/index.html`,
       () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }, 'Korvane stopped with an error'],
      ['no loader of the WebAssembly', `${noGlue.origin}/index.html`, null, '(korvane.js) could not be loaded'],
      ['file://', 'file://' + path.resolve(webDir, 'index.html'), null, 'make serve'],
      ['no WebAssembly', base, () => { delete window.WebAssembly; }, 'no WebAssembly'],
      ['paused', base, null, 'Paused'],
    ];
    const layouts = [['desktop', { viewport: { width: 1024, height: 840 } }],
                     ['upright', phone(390, 844)], ['on its side', phone(844, 390)]];
    for (const [what, url, before, expected] of messages) {
      for (const [where, device] of layouts) {
        const context = await browser.newContext(device);
        if (before) await context.addInitScript(before);
        const page = await context.newPage();
        await page.goto(url);
        if (what === 'paused') {
          await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
          await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        }
        await waitFor(page, (text) => document.getElementById('status').textContent.includes(text), 10000, expected);
        const got = await page.evaluate(() => {
          const r = (b) => [b.left, b.top, b.right, b.bottom];
          const status = document.getElementById('status');
          const range = document.createRange();
          range.selectNodeContents(status);
          const text = r(range.getBoundingClientRect());
          const hit = [...document.querySelectorAll('#touch button, #bar button')].filter((b) => b.offsetParent !== null)
            .map((b) => r(b.getBoundingClientRect()))
            .filter(([l, t, rr, bb]) => l < text[2] && rr > text[0] && t < text[3] && bb > text[1]);
          return { said: status.textContent, text, covered: hit.length, shown: status.offsetParent !== null,
                   viewport: [innerWidth, innerHeight] };
        });
        const [l, t, r, b] = got.text;
        const inside = l >= 0 && t >= 0 && r <= got.viewport[0] && b <= got.viewport[1] && r > l && b > t;
        check(got.said.includes(expected) && got.shown && inside && got.covered === 0,
              `${what}, ${where}: the message is in sight (${inside ? 'inside' : 'outside'} the window, ` +
              `under ${got.covered} controls): "${got.said.slice(0, 60)}"`);
        await context.close();
      }
    }
    for (const s of [noWasm, noPage, noGame, noGlue, brokenGame]) {
      s.server.close();
      fs.rmSync(s.dir, { recursive: true });
    }
  }

  // A key let go is not left looking held.
  {
    const page = await browser.newPage(phone(390, 844));
    await page.goto(base);
    await waitFor(page, () => window.korvane && window.korvane.titleAt !== null);
    const seven = await centre(page, '#keyrow [data-code="Digit7"]');
    await page.touchscreen.tap(seven.x, seven.y);
    await page.waitForTimeout(200);
    const looks = await page.evaluate(() => ['Digit7', 'Digit8'].map((code) => {
      const s = getComputedStyle(document.querySelector(`#keyrow [data-code="${code}"]`));
      return [s.color, s.backgroundColor, s.borderColor].join(' ');
    }));
    check(looks[0] === looks[1], `touch: a tapped key looks as the others once let go: ${looks[0]} against ${looks[1]}`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
finish();
