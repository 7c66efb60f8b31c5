// Touch controls and gamepads, as keys: the pad and Fire are the arrow keys and Space (held,
// they repeat as keys do, in the game), the key row its digits, Y, N, Esc and Enter, and a tap
// on the picture is Enter, the "any key" that does nothing during play.
'use strict';
(function () {
  const input = window.korvane.input;
  const touch = document.getElementById('touch');
  const canvas = document.getElementById('screen');
  const pad = document.getElementById('pad');
  const fireArea = document.getElementById('fire-area');
  const keyrow = document.getElementById('keyrow');
  const held = new Map();  // pointerId -> button
  const forced = new URLSearchParams(location.search).get('touch');
  const enabled = forced !== null ? forced !== '0'
                                  : navigator.maxTouchPoints > 0 || 'ontouchstart' in window;

  function down(button, e) {
    e.preventDefault();
    input.startAudio();
    if (held.has(e.pointerId)) up(e);
    held.set(e.pointerId, button);
    button.classList.add('held');
    input.press(button.dataset.code);
  }

  function up(e) {
    const button = held.get(e.pointerId);
    if (!button) return;
    held.delete(e.pointerId);
    if (![...held.values()].includes(button)) {
      button.classList.remove('held');
      input.release(button.dataset.code);
    }
  }

  for (const button of touch.querySelectorAll('button')) {
    button.addEventListener('pointerdown', (e) => down(button, e));
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, up);
  input.onReleaseAll.push(() => {
    for (const button of held.values()) button.classList.remove('held');
    held.clear();
  });

  canvas.addEventListener('pointerdown', (e) => {
    if (!input.isRunning()) return;
    e.preventDefault();
    input.press('Enter');
    input.release('Enter');
  });

  // Places the controls in the free space the page leaves beside the picture: keys of size
  // CSS pixels (a thumb's width at least) with gap between them.
  function place(controls, size, gap) {
    touch.hidden = false;
    const put = (el, x, y, w, h) => Object.assign(el.style, { left: x + 'px', top: y + 'px',
                                                               width: w + 'px', height: h + 'px' });
    const grid = (rect, columns) => {
      const keys = [...keyrow.children];
      const rows = Math.ceil(keys.length / columns);
      const w = columns * (size + gap) + gap;
      const x0 = rect.x + (rect.w - w) / 2;
      put(keyrow, x0, rect.y, w, rows * (size + gap) + gap);
      keys.forEach((k, i) => put(k, gap + (i % columns) * (size + gap),
                                 gap + Math.floor(i / columns) * (size + gap), size, size));
      return rows * (size + gap) + gap;
    };
    const dpad = (x, y, s) => {
      put(pad, x, y, s, s);
      const c = s / 3;
      put(pad.querySelector('.up'), c, 0, c, c);
      put(pad.querySelector('.left'), 0, c, c, c);
      put(pad.querySelector('.right'), 2 * c, c, c, c);
      put(pad.querySelector('.down'), c, 2 * c, c, c);
    };
    const fire = (x, y, s) => {
      put(fireArea, x, y, s, s);
      put(document.getElementById('fire'), 0, 0, s, s);
    };
    const low = 3 * gap;  // above the phone's own bar at the bottom edge
    if (controls.kind === 'portrait') {
      const a = controls.area;
      const columns = Math.max(1, Math.min(7, Math.floor((a.w - gap) / (size + gap))));
      const rowH = grid({ x: a.x, y: a.y, w: a.w, h: a.h }, columns);
      const s = Math.max(3 * size, Math.min(a.w / 2 - 2 * gap, a.h - rowH - low - gap, 260));
      dpad(a.x + gap * 2, a.y + a.h - s - low, s);
      const f = Math.max(size, s * 0.7);
      fire(a.x + a.w - f - gap * 2, a.y + a.h - f - low - (s - f) / 2, f);
    } else {
      const l = controls.left, r = controls.right;
      const s = Math.max(3 * size, Math.min(l.w - 2 * gap, l.h - low, 220));
      dpad(l.x + (l.w - s) / 2, l.y + l.h - s - low, s);
      const columns = Math.max(1, Math.floor((r.w - gap) / (size + gap)));
      const rowH = grid({ x: r.x, y: r.y + gap, w: r.w, h: r.h }, columns);
      const f = Math.max(size, Math.min(r.w - 4 * gap, r.h - rowH - low - gap, 150));
      fire(r.x + (r.w - f) / 2, r.y + r.h - f - low, f);
    }
  }

  // ---- Gamepads, as the window's game controller: d-pad or stick, A fire, Back Esc, Start Enter.

  const buttons = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
                   [0, 'Space'], [8, 'Escape'], [9, 'Enter']];
  const pressed = new Set();
  let connected = false;
  window.addEventListener('gamepadconnected', () => { connected = true; pollGamepads(); });
  window.addEventListener('gamepaddisconnected', () => { connected = false; });

  function pollGamepads() {
    if (!connected || !navigator.getGamepads) return;
    const now = new Set();
    for (const g of navigator.getGamepads()) {
      if (!g) continue;
      for (const [i, code] of buttons) if (g.buttons[i] && g.buttons[i].pressed) now.add(code);
      // Hysteresis, so a stick at the edge does not chatter.
      const axis = (v, minus, plus) => {
        const on = (c) => pressed.has(c) ? 0.3 : 0.5;
        if (v < -on(minus)) now.add(minus);
        if (v > on(plus)) now.add(plus);
      };
      axis(g.axes[0] || 0, 'ArrowLeft', 'ArrowRight');
      axis(g.axes[1] || 0, 'ArrowUp', 'ArrowDown');
    }
    for (const code of now) if (!pressed.has(code)) { input.press(code); input.startAudio(); }
    for (const code of pressed) if (!now.has(code)) input.release(code);
    pressed.clear();
    for (const code of now) pressed.add(code);
  }
  input.onReleaseAll.push(() => pressed.clear());

  window.korvane.touch = {
    enabled: () => enabled,
    place,
    pollGamepads,
    gamepadConnected: () => connected,
    vibrate(ms) { if (enabled && navigator.vibrate) navigator.vibrate(ms); },
  };
})();
