// The page around the game: canvas, keys, sound, buttons, and what tests read (window.korvane).
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const muteButton = document.getElementById('mute');
  const source = document.createElement('canvas');  // the emulated screen, 1:1
  const sharp = document.createElement('canvas');   // integer scaled with nearest
  let keys = [];
  let muted = false;
  let audio = null;  // {context, post(samples)}
  let restart = null;
  let vramPtr = 0;

  // What a test or a curious player can read.
  const korvane = {
    frame: 0, state: 'loading', status: null, loadedAt: null, titleAt: null,
    frameTimes: [],
    trace: [],  // a scripted run's trace lines, as the headless host writes them
    vram() { return vramPtr ? Module.HEAPU8.slice(vramPtr, vramPtr + 16384) : null; },
  };
  window.korvane = korvane;

  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let cw = Math.min(w, Math.floor(h * 4 / 3));
    let ch = Math.floor(cw * 3 / 4);
    // Whole multiples of 320x240 where they fit: every emulated pixel the same size.
    const k = Math.floor(cw / 320);
    if (k >= 1 && 240 * k <= h) { cw = 320 * k; ch = 240 * k; }
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    const dpr = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(cw * dpr));
    canvas.height = Math.max(1, Math.round(ch * dpr));
    redraw();
  }

  function redraw() {
    if (!source.width) return;
    const nx = Math.max(1, Math.ceil(canvas.width / source.width));
    const ny = Math.max(1, Math.ceil(canvas.height / source.height));
    if (sharp.width !== source.width * nx || sharp.height !== source.height * ny) {
      sharp.width = source.width * nx;
      sharp.height = source.height * ny;
    }
    const s = sharp.getContext('2d');
    s.imageSmoothingEnabled = false;
    s.drawImage(source, 0, 0, sharp.width, sharp.height);
    const c = canvas.getContext('2d');
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'high';
    c.drawImage(sharp, 0, 0, canvas.width, canvas.height);
  }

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
      context.audioWorklet.addModule('korvane-audio.js').then(() => {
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

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  window.addEventListener('keydown', (e) => {
    startAudio();
    if (e.code === 'F11') { e.preventDefault(); toggleFullscreen(); return; }
    if (e.ctrlKey && !['KeyC', 'KeyZ'].includes(e.code)) return;  // the browser's own keys
    if (e.metaKey || e.altKey) return;
    if (korvane.state === 'ended' && (e.code === 'Enter' || e.code === 'Space')) {
      e.preventDefault();
      if (restart) restart();
      return;
    }
    if (e.target && e.target.tagName === 'BUTTON' && e.code === 'Space') e.target.blur();
    e.preventDefault();
    if (!e.repeat) keys.push({ code: e.code, down: true, shift: e.shiftKey, ctrl: e.ctrlKey });
  });
  window.addEventListener('keyup', (e) => {
    keys.push({ code: e.code, down: false, shift: e.shiftKey, ctrl: e.ctrlKey });
  });
  window.addEventListener('pointerdown', startAudio);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  document.getElementById('fullscreen').addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  muteButton.addEventListener('click', () => {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound on' : 'Mute';
    canvas.focus();
  });
  document.getElementById('again').addEventListener('click', () => { if (restart) restart(); });

  // Called by the game (src/host/web_*.cpp).
  window.Korvane = {
    present(rgba, w, h) {
      if (source.width !== w || source.height !== h) { source.width = w; source.height = h; }
      const ctx = source.getContext('2d');
      ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      redraw();
      if (korvane.titleAt === null && korvane.state === 'running' && w === 320) {
        korvane.titleAt = performance.now();
      }
    },
    trace(line) { if (korvane.trace.length < 200000) korvane.trace.push(line); },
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
      endedBox.classList.remove('shown');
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

  // The two pictures are fetched before the game starts; a missing one just leaves the screen
  // blank, as a missing file does on a PC.
  window.Module = {
    preRun: [function () {
      Module.addRunDependency('pictures');
      const names = ['korvane.ttl', 'korvane.win'];
      Promise.all(names.map((n) => fetch(n).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)))
        .then((files) => {
          files.forEach((data, i) => { if (data) FS.writeFile('/' + names[i], new Uint8Array(data)); });
          Module.removeRunDependency('pictures');
        });
    }],
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };
  korvane.loadedAt = performance.now();
  layout();
  canvas.focus();
})();
