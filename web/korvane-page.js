// The page around the game: the screen, keys, sound, pause, buttons, what went wrong, and what
// tests read. Its one global name is window.korvane: state, frame, last, titleAt, vram and the
// rest for tests; korvane.host, which the game calls; korvane.input and korvane.touch, the
// touch controls and gamepads (korvane-touch.js); recordings and the kept game in
// korvane-keep.js.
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
  const helpButton = document.getElementById('help-button');
  const said = document.getElementById('said');
  const keys = [];
  let muted = false;
  let audio = null;  // {context, post(samples)}
  let restart = null;
  let vramPtr = 0;
  let picture = null;      // the one ImageData, remade only when the screen's size or place changes
  let drawnAt = null;      // when the oldest picture not yet shown was handed over
  let repaintAsked = false;
  let pictureWaiting = false;  // the game's picture changed and the next repaint draws it
  let wakeAtRepaint = null;    // the game sleeps until then
  let sleepEnd = 0;            // and at least until this performance.now()
  let inRepaint = false;       // the game goes on inside a repaint: what it draws is drawn at once
  let focused = true;
  let hidden = document.hidden;
  let pausedSince = null;  // performance.now() when the pause began
  let pausedTotal = 0;     // ms of earlier pauses
  let linePtr = 0;         // the last frame's trace line in the game's memory
  let helpOpener = null;   // what had the focus before Help opened
  let held = false;        // a resumed game waits, paused where it stopped, for a key or a tap

  // What a test or a curious player can read.
  const korvane = {
    frame: 0, state: 'loading', status: null, loadedAt: null, titleAt: null,
    frameTimes: [],
    pictureTimes: [],  // [handed over, shown] in ms for each picture shown
    trace: [],         // a scripted run's trace lines, as the headless host writes them
    said: [],          // what the game asked, as the screen reader was told
    buzzes: [],        // the vibrations asked for, in ms: a ship lost, a shot that hit
    problem: null,
    catchingUp: false,  // a resumed game replays unseen up to where it stopped
    asking: false,      // the page asks whether to resume a kept game
    // The last frame's trace line, parsed when asked.
    get last() { return linePtr ? JSON.parse(Module.UTF8ToString(linePtr)) : null; },
    vram() { return vramPtr ? Module.HEAPU8.slice(vramPtr, vramPtr + 16384) : null; },
  };
  window.korvane = korvane;

  // Keys, touches and gamepad buttons all arrive here, by KeyboardEvent.code.
  const input = {
    press(code, shift = false, ctrl = false) {
      if (!korvane.catchingUp) keys.push({ code, down: true, shift, ctrl });
    },
    release(code) { keys.push({ code, down: false }); },
    onReleaseAll: [],
    releaseAll() {
      keys.push({ code: '', releaseAll: true });
      for (const f of input.onReleaseAll) f();
    },
    startAudio,
    isRunning() { return korvane.state === 'running'; },
  };
  korvane.input = input;

  function showProblem(text) {
    korvane.problem = text;
    korvane.state = 'failed';
    statusLine.textContent = text;
    statusLine.classList.add('problem');
  }

  // ---- Layout: the picture at 4:3 as large as the free space allows, in device pixels; the
  // page's messages over it, where every layout leaves them in sight.

  const touchGap = 6, touchKey = 48;  // a key row key and the gap beside it, CSS pixels
  const barSide = 3 * (touchKey + touchGap) + touchGap;  // a side column: three keys wide

  function layout() {
    const W = document.documentElement.clientWidth, H = document.documentElement.clientHeight;
    const touch = korvane.touch && korvane.touch.enabled();
    const barH = touch ? 56 : 40;
    document.body.classList.toggle('touch', !!touch);
    let box, controls = null;
    if (!touch) {
      box = { x: 0, y: 0, w: W, h: H - barH };
      placeBar({ x: 0, y: H - barH, w: W, h: barH }, 'row');
    } else if (H >= W) {
      // Upright: the picture across the top, the buttons and key row under it, the pad and
      // Fire at the bottom, where the thumbs are.
      const h = Math.min(Math.floor(W * 3 / 4), H - barH - 260);
      box = { x: 0, y: 0, w: W, h };
      controls = { kind: 'portrait', area: { x: 0, y: h, w: W, h: H - h }, barH };
    } else {
      // On its side: the picture in the middle at full height, the buttons and the pad on the
      // left, the key row and Fire on the right.
      const side = Math.max(barSide, Math.floor((W - H * 4 / 3) / 2));
      box = { x: side, y: 0, w: W - 2 * side, h: H };
      controls = { kind: 'landscape', left: { x: 0, y: 0, w: side, h: H },
                   right: { x: W - side, y: 0, w: side, h: H } };
    }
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
    const css = { x: left, y: top, w: w / dpr, h: h / dpr };
    place(canvas, css);
    place(statusLine, css);
    korvane.layout = { viewport: [W, H], dpr, device: [w, h],
                       css: [w / dpr, h / dpr], at: [left, top] };
    if (controls) {
      if (controls.kind === 'portrait') {
        const a = controls.area;
        a.y = top + h / dpr;
        a.h = H - a.y;
        placeBar({ x: 0, y: a.y, w: W, h: barH }, 'row');
        a.y += barH;
        a.h -= barH;
      } else {
        const buttons = [...bar.querySelectorAll('button')].filter((b) => !b.hidden).length;
        placeBar({ x: 0, y: touchGap, w: controls.left.w, h: buttons * (touchKey + touchGap) }, 'column');
        controls.left.y = buttons * (touchKey + touchGap) + touchGap;
        controls.left.h = H - controls.left.y;
      }
      korvane.touch.place(controls, touchKey, touchGap);
    }
  }

  function place(element, r) {
    Object.assign(element.style, { left: r.x + 'px', top: r.y + 'px', width: r.w + 'px',
                                   height: r.h + 'px' });
  }

  function placeBar(r, direction) {
    place(bar, r);
    bar.className = direction;
  }

  // ---- Pictures: handed over by the game, shown at the browser's next repaint.

  // The game converts its picture only when it is drawn. A repaint that comes after the game's
  // sleep has ended wakes it first, and the picture of its next wait is drawn in this frame.
  function repaint() {
    repaintAsked = false;
    const wake = wakeAtRepaint;
    wakeAtRepaint = null;
    if (wake && performance.now() >= sleepEnd) {
      inRepaint = true;
      wake();  // the game goes on once this callback returns, still before the frame is painted
    } else {
      if (pictureWaiting) Module._korvane_web_draw();
      if (wake) setTimeout(wake, Math.ceil(sleepEnd - performance.now()));
    }
    if (korvane.touch) korvane.touch.pollGamepads();
    if (korvane.touch && korvane.touch.gamepadConnected()) askRepaint();
  }

  function askRepaint() {
    if (repaintAsked) return;
    repaintAsked = true;
    requestAnimationFrame(repaint);
  }

  // ---- Pause: the game's clock stands still while the page is hidden or unfocused.

  function paused() { return hidden || !focused || help.open || held; }

  function updatePause() {
    const now = performance.now();
    if (paused() && pausedSince === null) {
      pausedSince = now;
      input.releaseAll();
      if (wakeAtRepaint) {  // a hidden page has no repaints: the game sleeps its paused way
        wakeAtRepaint();
        wakeAtRepaint = null;
      }
    } else if (!paused() && pausedSince !== null) {
      pausedTotal += now - pausedSince;
      pausedSince = null;
    }
    if (korvane.state === 'running' && !korvane.problem) {
      const words = hidden || !focused ? 'Paused: click or tap the page to go on.'
        : held ? 'Paused where the game stopped: press a key or tap the page to play on.' : '';
      if (statusLine.textContent !== words) statusLine.textContent = words;  // keys come often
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
      }).catch(() => mainThreadSpeaker(context));
    } else {
      mainThreadSpeaker(context);
    }
  }

  // Where worklets are missing: the worklet's queue, played from the main thread.
  function mainThreadSpeaker(context) {
    const node = context.createScriptProcessor(1024, 0, 1);
    const queue = new korvane.SpeakerQueue();
    node.onaudioprocess = (e) => queue.fill(e.outputBuffer.getChannelData(0));
    node.connect(context.destination);
    audio.post = (samples) => queue.push(samples);
  }

  function toggleMute() {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound on' : 'Mute';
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
    if (help.open || korvane.asking) return;  // the dialog's own keys
    if (browserKeys.has(e.code)) return;
    if (held && !e.ctrlKey && !e.metaKey && !e.altKey) {  // the key plays on, and is only that
      e.preventDefault();
      playOn();
      return;
    }
    if (e.ctrlKey && e.code === 'KeyM' && !e.altKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat) toggleMute();
      return;
    }
    if (e.ctrlKey && !['KeyC', 'KeyZ'].includes(e.code)) return;  // the browser's own keys
    if (e.metaKey || e.altKey) return;
    // A focused button takes its own keys.
    const onButton = e.target && e.target.tagName === 'BUTTON';
    if (onButton && ['Enter', 'NumpadEnter', 'Space'].includes(e.code)) return;
    if (korvane.state === 'ended' && (e.code === 'Enter' || e.code === 'Space')) {
      e.preventDefault();
      if (restart) restart();
      return;
    }
    e.preventDefault();
    if (!e.repeat) input.press(e.code, e.shiftKey, e.ctrlKey);
  });
  window.addEventListener('keyup', (e) => {
    if (!browserKeys.has(e.code)) input.release(e.code);
  });
  window.addEventListener('pointerdown', () => { focused = true; updatePause(); startAudio(); });
  // A tap that plays a held game on reaches no control of the game.
  window.addEventListener('pointerdown', (e) => {
    if (!held || e.target.closest('#bar, dialog')) return;
    e.preventDefault();
    e.stopPropagation();
    playOn();
  }, true);
  function playOn() {
    held = false;
    updatePause();
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    layout();
  });
  fullscreenButton.addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  if (!document.documentElement.requestFullscreen) fullscreenButton.hidden = true;
  muteButton.addEventListener('click', () => { toggleMute(); canvas.focus(); });
  // Help is a dialog: the focus goes into it, Esc or Play closes it and the focus goes back;
  // the game waits meanwhile.
  helpButton.addEventListener('click', () => {
    helpOpener = document.activeElement;
    help.showModal();
    document.getElementById('help-close').focus();
    updatePause();
  });
  function closeHelp() {
    help.close();
    (helpOpener && helpOpener.isConnected ? helpOpener : canvas).focus();
    helpOpener = null;
    updatePause();
  }
  document.getElementById('help-close').addEventListener('click', closeHelp);
  help.addEventListener('cancel', (e) => { e.preventDefault(); closeHelp(); });
  document.getElementById('again').addEventListener('click', () => { if (restart) restart(); });
  // No double-tap zoom and no long-press menu while playing.
  document.addEventListener('dblclick', (e) => e.preventDefault());
  document.addEventListener('contextmenu', (e) => { if (e.target !== statusLine) e.preventDefault(); });

  // ---- Called by the game (src/host/web/web_*.cpp).

  korvane.host = {
    // The picture changed: 1 when it is to be drawn at once, else it is drawn at the next repaint.
    changed() {
      if (drawnAt === null) drawnAt = performance.now();
      if (inRepaint) return 1;
      pictureWaiting = true;
      askRepaint();
      return 0;
    },
    // The picture, in the game's memory, uncopied.
    draw(ptr, w, h) {
      const heap = Module.HEAPU8.buffer;
      if (!picture || picture.width !== w || picture.height !== h || picture.data.buffer !== heap ||
          picture.data.byteOffset !== ptr) {
        picture = new ImageData(new Uint8ClampedArray(heap, ptr, w * h * 4), w, h);
        if (canvas.width !== w || canvas.height !== h) {
          canvas.width = w;
          canvas.height = h;
        }
      }
      context.putImageData(picture, 0, 0);
      pictureWaiting = false;
      const shown = performance.now();
      if (korvane.pictureTimes.length < 100000) korvane.pictureTimes.push([drawnAt ?? shown, shown]);
      if (korvane.titleAt === null && korvane.state === 'running' && w === 320) korvane.titleAt = shown;
      drawnAt = null;
    },
    sleep(ms) {
      inRepaint = false;
      return new Promise((resolve) => {
        if (pictureWaiting && !paused()) {
          wakeAtRepaint = resolve;
          sleepEnd = performance.now() + ms;
        } else {
          setTimeout(resolve, Math.ceil(ms));
        }
      });
    },
    paused,
    pausedMs() { return pausedTotal + (pausedSince === null ? 0 : performance.now() - pausedSince); },
    trace(ptr, keep) {
      linePtr = ptr;
      if (keep && korvane.trace.length < 200000) korvane.trace.push(Module.UTF8ToString(ptr));
    },
    vibrate(ms) {
      if (korvane.buzzes.length < 1000) korvane.buzzes.push(ms);
      if (korvane.touch) korvane.touch.vibrate(ms);
    },
    say(words) {
      if (korvane.said.length < 1000) korvane.said.push(words);
      said.textContent = words;
    },
    takeKey() { return keys.length ? keys.shift() : null; },
    audio(samples) { if (audio && audio.post && !muted) audio.post(Int16Array.from(samples)); },
    audioWanted() { return audio && audio.post && !muted && audio.context.state === 'running' ? 1 : 0; },
    frame(n, gameMs) {
      korvane.frame = n;
      if (korvane.frameTimes.length < 100000) korvane.frameTimes.push([performance.now(), gameMs]);
    },
    yieldToBrowser() {
      inRepaint = false;
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    // A resumed game has caught up: it is the player's, paused, with no key of the wait in it.
    handedOver() {
      korvane.handedOverAt = performance.now();
      korvane.catchingUp = false;
      keys.length = 0;
      held = true;
      updatePause();
    },
    started(ptr) {
      vramPtr = ptr;
      held = false;
      korvane.state = 'running';
      korvane.status = null;
      linePtr = 0;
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
    startAgain() { if (restart) restart(); },
    waitRestart() {
      return new Promise((resolve) => {
        restart = () => {
          restart = null;
          korvane.frame = 0;
          korvane.frameTimes = [];
          korvane.trace = [];
          korvane.buzzes = [];
          resolve();
        };
      });
    },
  };

  // ---- Loading: the published folder names its files by their contents (korvane-files.js).

  const filesTable = document.getElementById('korvane-files');
  const files = filesTable ? JSON.parse(filesTable.textContent) : null;
  function fileName(name) { return (files && files[name]) || name; }

  const serveHint = 'Serve this folder over HTTP instead, for example with `make serve`, ' +
                    'and open http://127.0.0.1:8080/';
  if (location.protocol === 'file:') {
    showProblem('Korvane cannot start from a file on disk: the browser does not let a page ' +
                'opened that way load its WebAssembly.\n' + serveHint);
  } else if (typeof WebAssembly !== 'object') {
    showProblem('This browser has no WebAssembly, which Korvane needs to run.');
  }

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
  if (files && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    // Looks for a new version at every visit; offline, the old one plays on.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .then((r) => { if (r.active) r.update().catch(() => {}); })
      .catch((e) => console.warn('no offline play: ' + e));
  }
  window.addEventListener('gamepadconnected', askRepaint);
  korvane.loadedAt = performance.now();
  document.addEventListener('DOMContentLoaded', layout);  // once the touch controls are known
  canvas.focus();
})();
