// Recordings on the page: one dropped on the page or opened with the Replay button plays as a
// replay (the game checks it, and says what is wrong with a bad one); and the running game is
// kept in the browser's storage as it goes, so that a tab the browser killed offers it back.
// The game asks for both by messages (src/host/web/page_recordings.cpp, korvane-game.js).
'use strict';
(function () {
  const korvane = window.korvane;
  const fromGame = korvane.fromGame;
  const notice = document.getElementById('notice');
  const question = document.getElementById('question');
  const fileInput = document.getElementById('recording-file');
  let limit = 4 << 20;  // the largest recording, as the game tells it
  let noticeTimer = null;

  function showNotice(text) {
    korvane.notice = text;
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, 12000);
  }
  notice.addEventListener('click', () => { notice.hidden = true; });

  // ---- A recording given to the page: read only when it is small enough, then handed to the
  // game at its next call, or at once when the game has ended.

  function give(file) {
    if (!file) return;
    const handOver = (bytes) => {
      korvane.toGame({ t: 'recording', name: file.name, bytes }, bytes ? [bytes.buffer] : []);
      if (korvane.state === 'ended') korvane.startAgain();
    };
    if (file.size > limit) { handOver(null); return; }
    file.arrayBuffer().then((b) => handOver(new Uint8Array(b)),
                            (e) => showNotice(`cannot read '${file.name}': ${e.message || e}`));
  }

  document.getElementById('replay').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    give(fileInput.files[0]);
    fileInput.value = '';
    document.getElementById('screen').focus();
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) give(e.dataTransfer.files[0]);
  });

  Object.assign(fromGame, {
    limits(recordingBytes) { limit = recordingBytes; },
    notice: showNotice,
  });

  // ---- The kept game: its journal in pieces, korvane.kept.0 (written whole now and then) and
  // the pieces added since, korvane.kept.1, .2, ... Read back as far as the pieces go on, so a
  // tab killed anywhere leaves a journal the game can read as far as its last whole mark.

  const KEY = 'korvane.kept.';
  let storage = null;
  try { storage = window.localStorage; } catch (e) { /* none: nothing is kept */ }
  let pieces = 0;      // pieces in storage
  let pending = '';    // what the game added since the last write
  let whole = false;   // pending is the whole journal, in place of the pieces
  let keeping = false;
  // One tab keeps the game: a second tab of the page, opened while the first plays, neither
  // offers the first one's game nor writes over it. The lock goes with its tab, closed or
  // killed, and the game waits for the answer before it asks for what was kept.
  let keeper = true;
  if (storage && navigator.locks) {
    korvane.beforeStart.push(new Promise((decided) => {
      try {
        navigator.locks.request('korvane.kept', { ifAvailable: true }, (lock) => {
          keeper = lock !== null;
          decided();
          return lock ? new Promise(() => {}) : undefined;  // held for as long as the tab lives
        }).catch(() => decided());
      } catch (e) {
        decided();
      }
    }));
  }

  function storedPieces() {
    let n = 0;
    while (storage && storage.getItem(KEY + n) !== null) n++;
    return n;
  }

  // Down from the last, so that what a tab killed meanwhile leaves is still a journal's start.
  function removePieces(from) {
    for (let i = Math.max(pieces, storedPieces()) - 1; i >= from; i--) storage.removeItem(KEY + i);
    pieces = Math.min(pieces, from);
  }

  function write() {
    if (!storage || !keeping || (!pending && !whole)) return;
    try {
      if (whole) {
        removePieces(1);
        storage.setItem(KEY + 0, pending);
        pieces = 1;
      } else {
        storage.setItem(KEY + pieces, pending);
        pieces++;
      }
      pending = '';
      whole = false;
    } catch (e) {
      console.warn('korvane: cannot keep the game for resuming: ' + e);
      keeping = false;
      try { removePieces(0); } catch (e2) { /* nothing more to do */ }
    }
  }

  // A killed tab gets no last word: written every second while playing, and when the page goes.
  setInterval(write, 1000);
  addEventListener('pagehide', write);
  document.addEventListener('visibilitychange', () => { if (document.hidden) write(); });

  // Read once, before the game starts.
  korvane.keptText = () => {
    if (!storage || !keeper) return null;
    try {
      pieces = storedPieces();
      if (!pieces) return null;
      let text = '';
      for (let i = 0; i < pieces; i++) text += storage.getItem(KEY + i);
      return text;
    } catch (e) {
      return null;
    }
  };

  Object.assign(fromGame, {
    keep(text, isWhole) {
      if (!keeper) return;
      keeping = true;
      if (isWhole) { pending = text; whole = true; } else pending += text;
    },
    keepEnd() {
      keeping = false;
      pending = '';
      whole = false;
      if (storage && keeper) {
        try { removePieces(0); } catch (e) { /* nothing more to do */ }
      }
    },
    // The question, before the game runs: Y or Enter resumes, N or Esc starts a new game; none
    // of its keys reaches the game.
    askResume() {
      korvane.asking = true;
      let answered = false;
      const answer = (yes) => {
        if (answered) return;
        answered = true;
        question.removeEventListener('keydown', onKey);
        question.close();
        korvane.asking = false;
        korvane.catchingUp = yes;
        if (yes) korvane.resumeAsked = performance.now();
        document.getElementById('screen').focus();
        korvane.toGame({ t: 'resume', yes });
      };
      const onKey = (e) => {
        e.stopPropagation();  // the game's keys handler never sees them
        const onButton = e.target && e.target.tagName === 'BUTTON';
        if (e.code === 'KeyY' || (!onButton && (e.code === 'Enter' || e.code === 'NumpadEnter'))) {
          e.preventDefault();
          answer(true);
        } else if (e.code === 'KeyN' || e.code === 'Escape') {
          e.preventDefault();
          answer(false);
        }
      };
      question.addEventListener('keydown', onKey);
      question.addEventListener('cancel', (e) => { e.preventDefault(); answer(false); }, { once: true });
      document.getElementById('resume-yes').onclick = () => answer(true);
      document.getElementById('resume-no').onclick = () => answer(false);
      question.showModal();
      document.getElementById('resume-yes').focus();
    },
  });
})();
