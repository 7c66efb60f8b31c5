// The page around the game: the screen, keys, sound, pause, buttons, what went wrong, and what
// tests read. The game itself runs apart (korvane-game.js), in a worker where the browser lets
// one draw, and the page talks with it only by messages. Its one global name is window.korvane:
// state, frame, last, titleAt, vram and the rest for tests; korvane.input and korvane.touch, the
// touch controls and gamepads (korvane-touch.js); recordings and the kept game in
// korvane-keep.js, which answers what the game tells through korvane.fromGame. (The inline
// script of index.html adds korvaneMissing, which names a part that could not be loaded.)
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const bar = document.getElementById('bar');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const muteButton = document.getElementById('mute');
  const fullscreenButton = document.getElementById('fullscreen');
  const help = document.getElementById('help');
  const helpButton = document.getElementById('help-button');
  const said = document.getElementById('said');
  let game = null;         // the game's end of the link: postMessage
  let muted = false;
  let audio = null;        // {context, connected, port}: the sound, once a key or a tap started it
  const early = [];        // what the page told before the game was there
  let restart = null;
  let vram = null;         // the video memory as the game last told it
  let line = null;         // the last frame's trace line
  let lines = null;        // every frame's line from now on, when a test asked for them
  let focused = true;
  let hidden = document.hidden;
  let toldPause = false;   // what the game was last told of the pause
  let helpOpener = null;   // what had the focus before Help opened
  let held = false;        // a resumed game waits, paused where it stopped, for a key or a tap
  let asked = 0;
  const answers = new Map();  // the game's answers awaited, by number

  // What a test or a curious player can read.
  const korvane = {
    frame: 0, state: 'loading', status: null, loadedAt: null, titleAt: null,
    frameTimes: [],    // [shown, game ms] for each frame
    pictureTimes: [],  // [handed over, shown] in ms for each picture shown
    trace: [],         // a scripted run's trace lines, as the headless host writes them
    said: [],          // what the game asked, as the screen reader was told
    buzzes: [],        // the vibrations asked for, in ms: a ship lost, a shot that hit
    problem: null,
    catchingUp: false,  // a resumed game replays unseen up to where it stopped
    asking: false,      // the page asks whether to resume a kept game
    // The last frame's trace line, parsed when asked.
    get last() { return line ? JSON.parse(line) : null; },
    vram() { return vram ? vram.slice() : null; },
    // Every frame's trace line from now on, parsed, in the array returned.
    watchLines() { lines = []; return lines; },
    // The colour the canvas shows at an emulated screen pixel, as [r, g, b].
    pixel(x, y) { return ask({ t: 'pixel', x, y }); },
    // Resolves once the page knows all that happened up to the game's wait: the game tells the
    // page in rounds, so that a test reads the frame, the line and the video memory it has.
    settle() { return ask({ t: 'settle' }); },
    toGame,
    fromGame: {},  // what the game tells the page, by name
  };
  window.korvane = korvane;

  function toGame(message, transfer) {
    if (game) game.postMessage(message, transfer || []);
    else early.push([message, transfer]);
  }

  function ask(message) {
    message.id = ++asked;
    return new Promise((resolve) => {
      answers.set(message.id, resolve);
      toGame(message);
    });
  }

  // Keys, touches and gamepad buttons all arrive here, by KeyboardEvent.code.
  const input = {
    press(code, shift = false, ctrl = false) {
      if (!korvane.catchingUp) toGame({ t: 'key', code, down: true, shift, ctrl });
    },
    release(code) { toGame({ t: 'key', code, down: false }); },
    onReleaseAll: [],
    releaseAll() {
      toGame({ t: 'key', code: '', releaseAll: true });
      for (const f of input.onReleaseAll) f();
    },
    startAudio,
    isRunning() { return korvane.state === 'running'; },
  };
  korvane.input = input;

  // The first problem is the one the page shows: what follows from it would only hide it.
  function showProblem(text) {
    if (korvane.problem) return;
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

  // ---- Pause: the game's clock stands still while the page is hidden or unfocused, while Help
  // is open, and while a resumed game is held (which the game knows of itself).

  function updatePause() {
    const paused = hidden || !focused || help.open;
    if (paused !== toldPause) {
      if (paused) input.releaseAll();
      toldPause = paused;
      toGame({ t: 'pause', on: paused });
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

  // ---- Sound: the game sends its samples straight to the sound worklet, over a port of its own.

  function startAudio() {
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const context = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
    audio = { context };
    context.addEventListener('statechange', tellSound);
    const channel = new MessageChannel();
    if (context.audioWorklet) {
      context.audioWorklet.addModule(fileName('korvane-audio.js')).then(() => {
        const node = new AudioWorkletNode(context, 'korvane-speaker');
        node.connect(context.destination);
        node.port.postMessage({ port: channel.port1 }, [channel.port1]);
        connected(channel.port2);
      }).catch(() => mainThreadSpeaker(context, channel));
    } else {
      mainThreadSpeaker(context, channel);
    }
  }

  // Where worklets are missing: the worklet's queue, played from the main thread.
  function mainThreadSpeaker(context, channel) {
    const node = context.createScriptProcessor(1024, 0, 1);
    const queue = new korvane.SpeakerQueue();
    node.onaudioprocess = (e) => queue.fill(e.outputBuffer.getChannelData(0));
    node.connect(context.destination);
    channel.port1.onmessage = (e) => queue.push(e.data);
    connected(channel.port2);
  }

  function connected(port) {
    audio.connected = true;
    toGame({ t: 'speaker', port }, [port]);
    tellSound();
  }

  // The game renders sound only while it is heard.
  function tellSound() {
    toGame({ t: 'sound', on: !!(audio && audio.connected && !muted && audio.context.state === 'running') });
  }

  function toggleMute() {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound on' : 'Mute';
    tellSound();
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
    toGame({ t: 'playOn' });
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

  // ---- What the game tells: at each of its waits, what happened since the last one.

  // A time the game took, on the page's clock.
  const pageTime = (t) => t - performance.timeOrigin;
  Object.assign(korvane.fromGame, {
    frame(n, gameMs, at, frameLine, keep) {
      korvane.frame = n;
      line = frameLine;
      if (korvane.frameTimes.length < 100000) korvane.frameTimes.push([pageTime(at), gameMs]);
      if (keep && korvane.trace.length < 200000) korvane.trace.push(frameLine);
      if (lines && frameLine && lines.length < 100000) lines.push(JSON.parse(frameLine));
    },
    shown(handedOver, shown, width) {
      if (korvane.pictureTimes.length < 100000) korvane.pictureTimes.push([pageTime(handedOver), pageTime(shown)]);
      if (korvane.titleAt === null && korvane.state === 'running' && width === 320) korvane.titleAt = pageTime(shown);
    },
    vibrate(ms) {
      if (korvane.buzzes.length < 1000) korvane.buzzes.push(ms);
      if (korvane.touch) korvane.touch.vibrate(ms);
    },
    say(words) {
      if (korvane.said.length < 1000) korvane.said.push(words);
      said.textContent = words;
    },
    // A resumed game has caught up: it is the player's, paused.
    handedOver(at) {
      korvane.handedOverAt = pageTime(at);
      korvane.catchingUp = false;
      held = true;
      input.releaseAll();
      updatePause();
    },
    playedOn() {
      held = false;
      updatePause();
    },
    started() {
      held = false;
      korvane.state = 'running';
      korvane.status = null;
      line = null;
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
      restart = () => {
        restart = null;
        korvane.frame = 0;
        korvane.frameTimes = [];
        korvane.trace = [];
        korvane.buzzes = [];
        toGame({ t: 'restart' });
      };
    },
  });
  korvane.startAgain = () => { if (restart) restart(); };

  function heard(e) {
    const m = e.data;
    if (m.t === 'news') {
      for (const [what, ...args] of m.items) {
        if (korvane.fromGame[what]) korvane.fromGame[what](...args);
      }
      if (m.vram) vram = m.vram;
    } else if (m.t === 'pixel' || m.t === 'settled') {
      const answer = answers.get(m.id);
      answers.delete(m.id);
      if (answer) answer(m.rgb);
    } else if (m.t === 'problem') {
      if (m.what.missing) window.korvaneMissing(m.what.missing);
      else showProblem('Korvane could not start: ' + m.what.abort + '\nIf the WebAssembly file is missing ' +
                       '(404), publish the whole folder. ' + serveHint);
    }
  }

  // ---- Loading: the published folder names its files by their contents (korvane-files.js).

  const filesTable = document.getElementById('korvane-files');
  const files = filesTable ? JSON.parse(filesTable.textContent) : null;
  function fileName(name) { return (files && files[name]) || name; }

  const serveHint = 'Serve this folder over HTTP instead, for example with `make serve`, ' +
                    'and open http://127.0.0.1:8080/';
  let runnable = true;
  if (location.protocol === 'file:') {
    showProblem('Korvane cannot start from a file on disk: the browser does not let a page ' +
                'opened that way load its WebAssembly.\n' + serveHint);
    runnable = false;
  } else if (typeof WebAssembly !== 'object') {
    showProblem('This browser has no WebAssembly, which Korvane needs to run.');
    runnable = false;
  }

  function stoppedBy(what) {
    return 'Korvane stopped with an error: ' + what + '\nReloading the page starts it again.';
  }

  // In a worker where the browser lets one draw on the page's canvas; else on the page itself,
  // over a channel, as the same messages.
  function startGame() {
    const message = { t: 'start', files, search: location.search,
                      kept: korvane.keptText ? korvane.keptText() : null };
    if (typeof Worker === 'function' && canvas.transferControlToOffscreen &&
        typeof OffscreenCanvasRenderingContext2D === 'function') {
      const name = fileName('korvane-game.js');
      game = new Worker(name);
      // A worker whose script never came says nothing more; one that failed as it ran says why.
      game.onerror = (e) => {
        e.preventDefault();
        if (e.message) showProblem(stoppedBy(e.message));
        else window.korvaneMissing(name);
      };
      message.canvas = canvas.transferControlToOffscreen();
      game.postMessage(message, [message.canvas]);
    } else {
      const channel = new MessageChannel();
      game = channel.port1;
      game.postMessage(message);  // waits on the game's end until the game listens
      const script = document.createElement('script');
      script.src = fileName('korvane-game.js');
      script.onload = () => {
        if (korvane.attachGame) korvane.attachGame(channel.port2);
        else showProblem(stoppedBy('its game script did not run'));
      };
      document.body.appendChild(script);
    }
    game.onmessage = heard;
    for (const [m, transfer] of early.splice(0)) game.postMessage(m, transfer || []);
  }

  // The published folder plays offline once loaded; the build tree is left uncached.
  if (files && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    // Looks for a new version at every visit; offline, the old one plays on.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .then((r) => { if (r.active) r.update().catch(() => {}); })
      .catch((e) => console.warn('no offline play: ' + e));
  }

  // Gamepads are read at every repaint while one is connected.
  function pollGamepads() {
    if (!korvane.touch) return;
    korvane.touch.pollGamepads();
    if (korvane.touch.gamepadConnected()) requestAnimationFrame(pollGamepads);
  }
  window.addEventListener('gamepadconnected', () => requestAnimationFrame(pollGamepads));
  korvane.loadedAt = performance.now();
  korvane.beforeStart = [];  // what the game waits for (korvane-keep.js adds to it)
  document.addEventListener('DOMContentLoaded', () => {
    layout();  // once the touch controls are known
    if (runnable) Promise.all(korvane.beforeStart).then(startGame);
  });
  canvas.focus();
})();
