// The game's side of the page: what the game calls (korvane.host, from src/host/web), the
// picture it draws, the keys it takes and the sound it plays. It runs in a worker that draws on
// the page's canvas from there, so that the page's own thread has only the keys and buttons to
// look after and the browser paints each picture without it; where a browser cannot draw from
// a worker, it runs on the page. Either way it talks with the page (korvane-page.js) only by
// messages, and tells the page what happened at each of the game's waits, in one message.
'use strict';
(function () {
  const korvane = self.korvane || (self.korvane = {});
  let link = null;                 // the page's end
  let files = null;                // the published names of the page's files
  let search = '';                 // the page's URL parameters
  let kept = null;                 // the game a killed tab left, as the page read it
  let canvas = null;
  let context = null;
  const keys = [];
  let picture = null;              // the one ImageData, remade only when the screen's size or place changes
  let drawnAt = null;              // when the oldest picture not yet shown was handed over
  let repaintAsked = false;
  let pictureWaiting = false;      // the game's picture changed and the next repaint draws it
  let wakeAtRepaint = null;        // the game sleeps until then
  let sleepEnd = 0;                // and at least until this performance.now()
  let inRepaint = false;           // the game goes on inside a repaint: what it draws is drawn at once
  let pagePaused = false;          // hidden, unfocused, or Help is open
  let held = false;                // a resumed game waits, paused where it stopped, for a key or a tap
  let catchingUp = false;          // a resumed game replays unseen up to where it stopped
  let pausedSince = null;          // performance.now() when the pause began
  let pausedTotal = 0;             // ms of earlier pauses
  let speaker = null;              // the port the sound's samples go to
  let soundWanted = false;         // the page plays sound: not muted, and its sound has started
  let given = null;                // {name, bytes} of a recording the player gave the page
  let restart = null;              // the game waits to be started again
  let resumeAnswer = null;         // the game waits for the resume question's answer
  let vramPtr = 0;
  let line = null;                 // the last frame's trace line, and whether all of them are kept
  let keepLine = false;
  const outbox = [];               // what the page is told at the game's next wait
  let urgent = false;              // told at this wait, not with the next round
  let toldAt = -Infinity;          // when the page was last told
  let toldLater = null;            // the timer that tells the page a round's news late
  let shownVram = null;            // the video memory as the page last had it

  // The page's clock: one time for both sides, whatever each one's own origin.
  const pageTime = (t) => performance.timeOrigin + t;
  const repaintLater = self.requestAnimationFrame ? (f) => self.requestAnimationFrame(f)
                                                  : (f) => setTimeout(f, 16);

  // What is told in rounds (frames, pictures, the kept game): a page reading it gets it at
  // most this late. The rest is told at the game's next wait.
  const roundMs = 100;
  const inRounds = new Set(['frame', 'shown', 'keep']);

  function tell(...item) {
    const last = outbox[outbox.length - 1];
    if (item[0] === 'keep' && !item[2] && last && last[0] === 'keep') last[1] += item[1];
    else outbox.push(item);
    if (!inRounds.has(item[0])) urgent = true;
  }

  // At every wait: what happened since the page was last told, with the video memory when it
  // changed; in rounds, since each message costs both sides more than what it carries.
  function flush(now) {
    const since = performance.now() - toldAt;
    if (!now && !urgent && since < roundMs) {
      if (!toldLater) toldLater = setTimeout(() => flush(true), roundMs - since);
      return;
    }
    clearTimeout(toldLater);
    toldLater = null;
    urgent = false;
    toldAt = performance.now();
    let vram = null;
    if (vramPtr) {
      const now = Module.HEAPU8.subarray(vramPtr, vramPtr + 16384);
      if (!shownVram || !sameBytes(now, shownVram)) {
        shownVram = now.slice();
        vram = shownVram.slice();
      }
    }
    if (!outbox.length && !vram) return;
    link.postMessage({ t: 'news', items: outbox.splice(0), vram }, vram ? [vram.buffer] : []);
  }

  function sameBytes(a, b) {
    if (a.byteOffset % 4 === 0) {
      const x = new Uint32Array(a.buffer, a.byteOffset, a.length / 4);
      const y = new Uint32Array(b.buffer, b.byteOffset, b.length / 4);
      for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
      return true;
    }
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function paused() { return pagePaused || held; }

  function updatePause() {
    const now = performance.now();
    if (paused() && pausedSince === null) {
      pausedSince = now;
      if (wakeAtRepaint) {  // a hidden page has no repaints: the game sleeps its paused way
        wakeAtRepaint();
        wakeAtRepaint = null;
      }
    } else if (!paused() && pausedSince !== null) {
      pausedTotal += now - pausedSince;
      pausedSince = null;
    }
  }

  function playOn() {
    held = false;
    updatePause();
    tell('playedOn');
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
  }

  function askRepaint() {
    if (repaintAsked) return;
    repaintAsked = true;
    repaintLater(repaint);
  }

  // ---- What the page says.

  const fromPage = {
    start(m) {
      files = m.files;
      search = m.search;
      kept = m.kept;
      canvas = m.canvas || document.getElementById('screen');
      context = canvas.getContext('2d', { alpha: false });
      load();
    },
    pause(m) {
      pagePaused = m.on;
      updatePause();
      flush(true);
    },
    key(m) {
      if (m.down && catchingUp) return;
      if (m.down && held) {  // the key plays on, and is only that
        playOn();
        return;
      }
      keys.push(m);
    },
    playOn() { if (held) playOn(); },
    // Answered once the page knows all that happened up to the game's wait.
    settle(m) {
      flush(true);
      link.postMessage({ t: 'settled', id: m.id });
    },
    speaker(m) { speaker = m.port; },
    sound(m) { soundWanted = m.on; },
    recording(m) { given = { name: m.name, bytes: m.bytes }; },
    restart() { if (restart) restart(); },
    resume(m) {
      catchingUp = m.yes;
      if (resumeAnswer) resumeAnswer(m.yes ? 1 : 0);
      resumeAnswer = null;
    },
    // For tests: the colour the canvas shows at an emulated screen pixel.
    pixel(m) {
      const cx = Math.floor((m.x + 0.5) * canvas.width / 320);
      const cy = Math.floor((m.y + 0.5) * canvas.height / 200);
      link.postMessage({ t: 'pixel', id: m.id,
                         rgb: Array.from(context.getImageData(cx, cy, 1, 1).data.slice(0, 3)) });
    },
  };

  function attach(end) {
    link = end;
    link.onmessage = (e) => fromPage[e.data.t](e.data);
  }
  korvane.attachGame = attach;

  // ---- Called by the game (src/host/web/web_*.cpp).

  korvane.host = {
    param(name) { return new URLSearchParams(search).get(name); },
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
      tell('shown', pageTime(drawnAt ?? shown), pageTime(shown), w);
      drawnAt = null;
    },
    sleep(ms) {
      inRepaint = false;
      flush();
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
      line = Module.UTF8ToString(ptr);
      keepLine = !!keep;
    },
    vibrate(ms) { tell('vibrate', ms); },
    say(words) { tell('say', words); },
    takeKey() { return keys.length ? keys.shift() : null; },
    audio(samples) {
      if (speaker && soundWanted) {
        const copy = Int16Array.from(samples);
        speaker.postMessage(copy, [copy.buffer]);
      }
    },
    audioWanted() { return speaker && soundWanted ? 1 : 0; },
    frame(n, gameMs) {
      tell('frame', n, gameMs, pageTime(performance.now()), line, keepLine);
    },
    yieldToBrowser() {
      inRepaint = false;
      flush();
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    // A resumed game has caught up: it is the player's, paused, with no key of the wait in it.
    handedOver() {
      catchingUp = false;
      keys.length = 0;
      held = true;
      updatePause();
      tell('handedOver', pageTime(performance.now()));
    },
    started(ptr) {
      vramPtr = ptr;
      shownVram = null;
      held = false;
      updatePause();
      line = null;
      tell('started');
    },
    ended(status, message) { tell('ended', status, message); },
    waitRestart() {
      flush(true);
      return new Promise((resolve) => {
        restart = () => {
          restart = null;
          resolve();
        };
      });
    },
    limits(recordingBytes) { tell('limits', recordingBytes); },
    recordingWaiting() { return given !== null; },
    recordingSize() { return given && given.bytes ? given.bytes.length : -1; },
    recordingName() { return given ? given.name : ''; },
    recordingTake(ptr) {
      if (ptr && given && given.bytes) Module.HEAPU8.set(given.bytes, ptr);
      given = null;
    },
    notice(text) { tell('notice', text); },
    keptText() { return kept; },
    keep(text, isWhole) { tell('keep', text, isWhole); },
    keepEnd() { tell('keepEnd'); },
    askResume() {
      tell('askResume');
      flush(true);
      return new Promise((resolve) => { resumeAnswer = resolve; });
    },
  };

  // ---- Loading: the published folder names its files by their contents.

  function fileName(name) { return (files && files[name]) || name; }

  function problem(what) {
    flush(true);
    link.postMessage({ t: 'problem', what });
  }

  // The two pictures are fetched before the game starts; a missing one just leaves the screen
  // blank, as a missing file does on a PC.
  function load() {
    self.Module = {
      preRun: [function () {
        Module.addRunDependency('pictures');
        const names = ['korvane.ttl', 'korvane.win'];
        Promise.all(names.map((n) => fetch(fileName(n)).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)))
          .then((data) => {
            data.forEach((d, i) => { if (d) FS.writeFile('/' + names[i], new Uint8Array(d)); });
            Module.removeRunDependency('pictures');
          });
      }],
      locateFile: (name, prefix) => prefix + fileName(name),
      onAbort: (what) => problem({ abort: String(what) }),
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
    };
    const game = fileName('korvane.js');
    if (typeof importScripts === 'function') {
      try {
        importScripts(game);
      } catch (e) {
        problem({ missing: game });
      }
    } else {
      const script = document.createElement('script');
      script.src = game;  // the page names it if it cannot be loaded
      document.body.appendChild(script);
    }
  }

  if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) attach(self);
})();
