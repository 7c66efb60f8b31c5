// The page around the game: the screen, keys, sound, pause, buttons, what went wrong, and what
// tests read (window.korvane). The touch controls and gamepads are in korvane-touch.js.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const bar = document.getElementById('bar');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const muteButton = document.getElementById('mute');
  const fullscreenButton = document.getElementById('fullscreen');
  const help = document.getElementById('help');
  const keys = [];
  let muted = false;
  let audio = null;  // {context, post(samples)}
  let restart = null;
  let vramPtr = 0;
  let picture = null;      // the one ImageData, remade only when the screen's size changes
  let drawnAt = null;      // when the oldest picture not yet shown was handed over
  let repaintAsked = false;
  let focused = true;
  let hidden = document.hidden;
  let pausedSince = null;  // performance.now() when the pause began
  let pausedTotal = 0;     // ms of earlier pauses

  // What a test or a curious player can read.
  const korvane = {
    frame: 0, state: 'loading', status: null, loadedAt: null, titleAt: null,
    frameTimes: [],
    pictureTimes: [],  // [handed over, shown] in ms for each picture shown
    trace: [],         // a scripted run's trace lines, as the headless host writes them
    last: null,        // the last frame's trace line, parsed
    problem: null,
    vram() { return vramPtr ? Module.HEAPU8.slice(vramPtr, vramPtr + 16384) : null; },
  };
  window.korvane = korvane;

  // Keys, touches and gamepad buttons all arrive here, by KeyboardEvent.code.
  const input = {
    press(code, shift = false, ctrl = false) { keys.push({ code, down: true, shift, ctrl }); },
    release(code) { keys.push({ code, down: false }); },
    onReleaseAll: [],
    releaseAll() {
      keys.push({ code: '', releaseAll: true });
      for (const f of input.onReleaseAll) f();
    },
    startAudio,
    isRunning() { return korvane.state === 'running'; },
  };
  window.korvaneInput = input;

  function showProblem(text) {
    korvane.problem = text;
    korvane.state = 'failed';
    statusLine.textContent = text;
    statusLine.classList.add('problem');
  }

  // ---- Layout: the picture at 4:3 as large as the free space allows, in device pixels.

  function layout() {
    const W = document.documentElement.clientWidth, H = document.documentElement.clientHeight;
    const touch = window.KorvaneTouch && window.KorvaneTouch.enabled();
    const barH = 40;
    let box, controls = null;
    if (!touch) {
      box = { x: 0, y: 0, w: W, h: H - barH };
    } else if (H >= W) {
      // Portrait: the picture across the top, the controls below it.
      const h = Math.min(Math.floor(W * 3 / 4), H - barH - 200);
      box = { x: 0, y: 0, w: W, h };
      controls = { kind: 'portrait', area: { x: 0, y: h, w: W, h: H - barH - h } };
    } else {
      // Landscape: the picture in the middle at full height, the controls at its sides.
      const side = Math.max(120, Math.floor((W - H * 4 / 3) / 2));
      box = { x: side, y: 0, w: W - 2 * side, h: H };
      controls = { kind: 'landscape', left: { x: 0, y: barH * 2, w: side, h: H - barH * 2 },
                   right: { x: W - side, y: 0, w: side, h: H } };
    }
    placeBar(touch && H < W, box);
    const dpr = window.devicePixelRatio || 1;
    const dw = Math.floor(box.w * dpr), dh = Math.floor(box.h * dpr);
    let w = Math.min(dw, Math.floor(dh * 4 / 3));
    let h = Math.floor(w * 3 / 4);
    // Whole multiples of 320x240 device pixels where one comes close to the largest size:
    // every emulated pixel then the same width. Elsewhere nearest scaling (pixelated).
    const k = Math.min(Math.floor(dw / 320), Math.floor(dh / 240));
    if (k >= 1 && 320 * k >= 0.9 * w) { w = 320 * k; h = 240 * k; }
    const left = box.x + Math.round((box.w * dpr - w) / 2) / dpr;
    const top = box.y + Math.round((box.h * dpr - h) / 2) / dpr;
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = h / dpr + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    korvane.layout = { viewport: [W, H], dpr, device: [w, h],
                       css: [w / dpr, h / dpr], at: [left, top] };
    if (controls) {
      if (controls.kind === 'portrait') controls.area.y = top + h / dpr;
      window.KorvaneTouch.place(controls);
    }
  }

  function placeBar(side, box) {
    const s = bar.style;
    if (side) {
      Object.assign(s, { left: '0px', top: '0px', right: 'auto', bottom: 'auto',
                         width: box.x + 'px', height: 'auto', padding: '4px 0' });
    } else {
      Object.assign(s, { left: '0px', right: '0px', top: 'auto', bottom: '0px', width: 'auto',
                         height: '40px', padding: '0' });
    }
  }

  // ---- Pictures: handed over by the game, shown at the browser's next repaint.

  function repaint() {
    repaintAsked = false;
    if (picture && drawnAt !== null) {
      context.putImageData(picture, 0, 0);
      const shown = performance.now();
      if (korvane.pictureTimes.length < 100000) korvane.pictureTimes.push([drawnAt, shown]);
      if (korvane.titleAt === null && korvane.state === 'running' && picture.width === 320) {
        korvane.titleAt = shown;
      }
      drawnAt = null;
    }
    if (window.KorvaneTouch) window.KorvaneTouch.pollGamepads();
    if (window.KorvaneTouch && window.KorvaneTouch.gamepadConnected()) askRepaint();
  }

  function askRepaint() {
    if (repaintAsked) return;
    repaintAsked = true;
    requestAnimationFrame(repaint);
  }

  // ---- Pause: the game's clock stands still while the page is hidden or unfocused.

  function paused() { return hidden || !focused; }

  function updatePause() {
    const now = performance.now();
    if (paused() && pausedSince === null) {
      pausedSince = now;
      input.releaseAll();
    } else if (!paused() && pausedSince !== null) {
      pausedTotal += now - pausedSince;
      pausedSince = null;
    }
    if (korvane.state === 'running' && !korvane.problem) {
      statusLine.textContent = paused() ? 'Paused: click or tap the page to go on.' : '';
    }
  }

  window.addEventListener('blur', () => { focused = false; updatePause(); });
  window.addEventListener('focus', () => { focused = true; updatePause(); });
  document.addEventListener('visibilitychange', () => {
    hidden = document.hidden;
    updatePause();
  });

  // ---- Sound.

  function startAudio() {
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const context = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
    audio = { context, post: null };
    if (context.audioWorklet) {
      context.audioWorklet.addModule(fileName('korvane-audio.js')).then(() => {
        const node = new AudioWorkletNode(context, 'korvane-speaker');
        node.connect(context.destination);
        audio.post = (samples) => node.port.postMessage(samples, [samples.buffer]);
      }).catch(() => scriptProcessor(context));
    } else {
      scriptProcessor(context);
    }
  }

  // Where worklets are missing: the same short queue on the main thread.
  function scriptProcessor(context) {
    const node = context.createScriptProcessor(1024, 0, 1);
    const queue = [];
    let offset = 0;
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer.getChannelData(0);
      for (let i = 0; i < out.length; i++) {
        if (!queue.length) { out[i] = 0; continue; }
        out[i] = queue[0][offset++] / 32768;
        if (offset >= queue[0].length) { queue.shift(); offset = 0; }
      }
    };
    node.connect(context.destination);
    audio.post = (samples) => {
      queue.push(samples);
      let ahead = -offset;
      for (const q of queue) ahead += q.length;
      while (ahead > 2400 && queue.length > 1) { ahead -= queue[0].length - offset; queue.shift(); offset = 0; }
    };
  }

  // ---- Keys and buttons.

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The browser keeps these: reload, focus moves, full screen, its tools.
  const browserKeys = new Set(['F5', 'Tab', 'F11', 'F12']);

  window.addEventListener('keydown', (e) => {
    focused = true;
    updatePause();
    startAudio();
    if (browserKeys.has(e.code)) return;
    if (e.ctrlKey && !['KeyC', 'KeyZ'].includes(e.code)) return;  // the browser's own keys
    if (e.metaKey || e.altKey) return;
    if (!help.hidden) {
      if (e.code === 'Escape' || e.code === 'Enter') { e.preventDefault(); closeHelp(); }
      return;
    }
    if (korvane.state === 'ended' && (e.code === 'Enter' || e.code === 'Space')) {
      e.preventDefault();
      if (restart) restart();
      return;
    }
    if (e.target && e.target.tagName === 'BUTTON' && e.code === 'Space') e.target.blur();
    e.preventDefault();
    if (!e.repeat) input.press(e.code, e.shiftKey, e.ctrlKey);
  });
  window.addEventListener('keyup', (e) => {
    if (!browserKeys.has(e.code)) input.release(e.code);
  });
  window.addEventListener('pointerdown', () => { focused = true; updatePause(); startAudio(); });
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    layout();
  });
  fullscreenButton.addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  if (!document.documentElement.requestFullscreen) fullscreenButton.hidden = true;
  muteButton.addEventListener('click', () => {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound on' : 'Mute';
    canvas.focus();
  });
  function closeHelp() { help.hidden = true; canvas.focus(); }
  document.getElementById('help-button').addEventListener('click', () => { help.hidden = !help.hidden; });
  document.getElementById('help-close').addEventListener('click', closeHelp);
  document.getElementById('again').addEventListener('click', () => { if (restart) restart(); });
  // No double-tap zoom and no long-press menu while playing.
  document.addEventListener('dblclick', (e) => e.preventDefault());
  document.addEventListener('contextmenu', (e) => { if (e.target !== statusLine) e.preventDefault(); });

  // ---- Called by the game (src/host/web_*.cpp).

  window.Korvane = {
    present(rgba, w, h) {
      if (!picture || picture.width !== w || picture.height !== h) {
        picture = new ImageData(w, h);
        canvas.width = w;
        canvas.height = h;
      }
      picture.data.set(rgba);
      if (drawnAt === null) drawnAt = performance.now();
      askRepaint();
    },
    paused,
    pausedMs() { return pausedTotal + (pausedSince === null ? 0 : performance.now() - pausedSince); },
    trace(line, keep) {
      const last = korvane.last;
      korvane.last = JSON.parse(line);
      if (last && korvane.last.lives < last.lives && window.KorvaneTouch) window.KorvaneTouch.shipLost();
      if (keep && korvane.trace.length < 200000) korvane.trace.push(line);
    },
    takeKey() { return keys.length ? keys.shift() : null; },
    audio(samples) { if (audio && audio.post && !muted) audio.post(Int16Array.from(samples)); },
    audioWanted() { return audio && audio.post && !muted && audio.context.state === 'running' ? 1 : 0; },
    frame(n, gameMs) {
      korvane.frame = n;
      if (korvane.frameTimes.length < 100000) korvane.frameTimes.push([performance.now(), gameMs]);
    },
    yieldToBrowser() {
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    started(ptr) {
      vramPtr = ptr;
      korvane.state = 'running';
      korvane.status = null;
      korvane.last = null;
      statusLine.textContent = '';
      endedBox.classList.remove('shown');
      updatePause();
      canvas.focus();
    },
    ended(status, message) {
      korvane.state = 'ended';
      korvane.status = status;
      endedText.textContent = message ? 'Korvane stopped: ' + message : 'Korvane has ended.';
      endedBox.classList.add('shown');
    },
    waitRestart() {
      return new Promise((resolve) => {
        restart = () => {
          restart = null;
          korvane.frame = 0;
          korvane.frameTimes = [];
          korvane.trace = [];
          resolve();
        };
      });
    },
  };

  // ---- Loading: the published folder names its files by their contents (korvane-files.js).

  function fileName(name) { return (window.KORVANE_FILES && window.KORVANE_FILES[name]) || name; }

  const serveHint = 'Serve this folder over HTTP instead, for example with `make serve`, ' +
                    'and open http://127.0.0.1:8080/';
  if (location.protocol === 'file:') {
    showProblem('Korvane cannot start from a file on disk: the browser does not let a page ' +
                'opened that way load its WebAssembly.\n' + serveHint);
  } else if (typeof WebAssembly !== 'object') {
    showProblem('This browser has no WebAssembly, which Korvane needs to run.');
  }
  // A script that fails to load reports it only here, on the way down (capture).
  window.addEventListener('error', (e) => {
    if (!e.target || e.target.tagName !== 'SCRIPT' || korvane.problem) return;
    showProblem('Part of Korvane (' + e.target.getAttribute('src') + ') could not be loaded.\n' +
                'Is the whole folder published? ' + serveHint);
  }, true);

  // The two pictures are fetched before the game starts; a missing one just leaves the screen
  // blank, as a missing file does on a PC.
  window.Module = {
    preRun: [function () {
      Module.addRunDependency('pictures');
      const names = ['korvane.ttl', 'korvane.win'];
      Promise.all(names.map((n) => fetch(fileName(n)).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)))
        .then((files) => {
          files.forEach((data, i) => { if (data) FS.writeFile('/' + names[i], new Uint8Array(data)); });
          Module.removeRunDependency('pictures');
        });
    }],
    locateFile: (name, prefix) => prefix + fileName(name),
    onAbort: (what) => {
      if (!korvane.problem) {
        showProblem('Korvane could not start: ' + what + '\nIf the WebAssembly file is missing ' +
                    '(404), publish the whole folder. ' + serveHint);
      }
    },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };
  // The published folder plays offline once loaded; the build tree is left uncached.
  if (window.KORVANE_FILES && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play: ' + e));
  }
  window.addEventListener('gamepadconnected', askRepaint);
  korvane.loadedAt = performance.now();
  document.addEventListener('DOMContentLoaded', layout);  // once the touch controls are known
  canvas.focus();
})();
