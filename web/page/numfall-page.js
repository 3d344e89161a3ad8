// The page around the game: the command line from the address, the store's
// folder on IndexedDB, the phone's keyboard for the name, sound on the first
// touch, the store copied when the page is hidden, and one-line notices.
'use strict';
(function () {
  const kStoreDir = '/numfall';
  const query = new URLSearchParams(location.search);
  const notice = document.getElementById('notice');
  const nameEntry = document.getElementById('name-entry');
  const canvas = document.getElementById('canvas');

  // ?seed=N&autoplay=1&ads=never&lb=http://host:port; the leaderboard is on
  // port 8787 of the page's own host unless the address names another.
  function gameArguments() {
    const args = ['--data-dir', kStoreDir];
    const lb = query.get('lb') || ('http://' + (location.hostname || '127.0.0.1') + ':8787');
    args.push('--leaderboard', lb);
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    if (query.has('ads')) args.push('--ads', query.get('ads'));
    if (query.get('autoplay') === '1') args.push('--autoplay');
    return args;
  }

  // The largest 9:16 field inside the safe area, centred in it. SDL reads the
  // canvas's size on the window's resize, after this handler has set it.
  const safeArea = document.getElementById('safe-area');
  // The sky's top and bottom rows (scenes/art/background_art.cpp).
  const kSkyTop = '#050920', kSkyBottom = '#321457';
  function placeField() {
    const inset = getComputedStyle(safeArea);
    const left = parseFloat(inset.paddingLeft) || 0, right = parseFloat(inset.paddingRight) || 0;
    const top = parseFloat(inset.paddingTop) || 0, bottom = parseFloat(inset.paddingBottom) || 0;
    const room = { w: Math.max(1, innerWidth - left - right), h: Math.max(1, innerHeight - top - bottom) };
    let w = room.w, h = Math.round(room.w * 16 / 9);
    if (h > room.h) { h = room.h; w = Math.round(room.h * 9 / 16); }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.round(left + (room.w - w) / 2) + 'px';
    const fieldTop = Math.round(top + (room.h - h) / 2);
    canvas.style.top = fieldTop + 'px';
    // The sky's gradient runs over the field's own height and goes on in its
    // end colours above and below, so the bars beside the field match it row by row.
    document.body.style.background = `linear-gradient(to bottom, ${kSkyTop} ${fieldTop}px, ` +
      `${kSkyBottom} ${fieldTop + h}px)`;
  }
  placeField();
  window.addEventListener('resize', placeField);

  const lines = [];
  function showNotice(line) {
    if (lines.includes(line)) return;
    lines.push(line);
    notice.textContent = lines.join(' ');
    notice.hidden = false;
    console.warn('numfall: ' + line);
  }

  // One copy to IndexedDB at a time; a request during a copy makes one more.
  const store = { usable: false, copying: false, again: false, copies: 0, lastCopyMs: 0 };
  function syncStore() {
    if (!store.usable) return;
    if (store.copying) { store.again = true; return; }
    store.copying = true;
    FS.syncfs(false, function (err) {
      store.copying = false;
      if (err) {
        showNotice('Progress could not be saved: the browser\'s storage is full or refused the write.');
      } else {
        store.copies++;
        store.lastCopyMs = performance.now();
      }
      if (store.again) { store.again = false; syncStore(); }
    });
  }

  function mountStore() {
    FS.mkdir(kStoreDir);
    let idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      showNotice('Progress will not be kept: this browser gives the page no storage (private mode?).');
      return;
    }
    FS.mount(IDBFS, {}, kStoreDir);
    addRunDependency('numfall-store');
    FS.syncfs(true, function (err) {
      if (err) {
        FS.unmount(kStoreDir);
        showNotice('Progress will not be kept: this browser gives the page no storage (private mode?).');
      } else {
        store.usable = true;
      }
      removeRunDependency('numfall-store');
    });
  }

  // The browser takes tens of milliseconds of this thread to make a sound
  // context; SDL takes one made before the game starts as its own. It stays
  // suspended until the player's first touch or key.
  function makeAudioContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return undefined;
    try { return new Context(); } catch (e) { return undefined; }
  }

  // Phones allow sound to start on a tap's end too, not only on touchstart.
  function resumeAudio() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  for (const type of ['touchstart', 'touchend', 'mousedown', 'pointerup', 'click', 'keydown']) {
    document.addEventListener(type, resumeAudio, true);
  }

  // What the phone's keyboard types reaches the game as SDL text input;
  // keys that are not text (backspace, enter) go to SDL as they are.
  // A phone opens its keyboard only for a focus inside a tap's own handler;
  // the game turns text entry on a frame later, so a tap while it is on
  // focuses the field again.
  let wantText = false;
  function focusForTap() {
    if (wantText && document.activeElement !== nameEntry) nameEntry.focus({ preventScroll: true });
  }
  document.addEventListener('touchend', focusForTap, true);
  document.addEventListener('click', focusForTap, true);
  function textEntry(active) {
    wantText = active;
    if (active) {
      nameEntry.value = '';
      nameEntry.focus({ preventScroll: true });
    } else {
      nameEntry.blur();
    }
  }
  nameEntry.addEventListener('keypress', function (e) { e.stopPropagation(); }, true);
  nameEntry.addEventListener('input', function () {
    const text = nameEntry.value;
    nameEntry.value = '';
    if (text) Module.ccall('numfall_type_text', null, ['string'], [text]);
  });

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') syncStore();
  });
  window.addEventListener('pagehide', syncStore);

  // The game's code is asked for and compiled from here, while numfall.js is
  // still on its way: emscripten's loader would ask for it only once that
  // script had run. A host that sends it as another type than
  // application/wasm gets it compiled from its bytes.
  const kGameCode = 'numfall.wasm';
  const kGameCodeMissing = 'The game could not load: numfall.wasm did not arrive; reload the page to try again.';
  function fetchGameCode() {
    return fetch(kGameCode, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(kGameCode + ': HTTP ' + response.status);
      return response;
    });
  }
  function compileGameCode() {
    const fromBytes = function () {
      return fetchGameCode().then(function (response) { return response.arrayBuffer(); }).then(WebAssembly.compile);
    };
    if (typeof WebAssembly.compileStreaming !== 'function') return fromBytes();
    return WebAssembly.compileStreaming(fetchGameCode()).catch(fromBytes);
  }
  const gameCode = typeof WebAssembly === 'object' ? compileGameCode() : null;
  // Errors of the game's own start are not the code's absence: they stay
  // outside the catch.
  function instantiateGameCode(imports, receive) {
    gameCode.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { return { instance: instance, module: module }; });
    }).then(function (made) { receive(made.instance, made.module); }, function () { showNotice(kGameCodeMissing); });
    return {};
  }

  // The WebGL context SDL's renderer asks for (no alpha, a depth buffer, no
  // stencil, no multisampling) with the extensions emscripten turns on: asked
  // for first here, while numfall.js is still on its way, the browser hands SDL
  // this same context, made already.
  const kSdlWebGl = { alpha: false, depth: true, stencil: false, antialias: false };
  function makeWebGlContext() {
    let gl = null;
    try { gl = canvas.getContext('webgl', kSdlWebGl); } catch (e) { gl = null; }
    if (!gl) return;
    for (const name of gl.getSupportedExtensions() || []) {
      if (!name.includes('lose_context') && !name.includes('debug')) gl.getExtension(name);
    }
  }

  makeWebGlContext();

  // At the end of numfall.js, while the game's code is still compiling, so
  // that it holds up neither the page's script nor the game's start. (The
  // store cannot be read from IndexedDB this early: emscripten's copy into its
  // files needs the game's memory, and fails without it.)
  function prepareEarly() {
    Module.SDL2 = { audioContext: makeAudioContext() };
  }

  window.Module = {
    canvas: canvas,
    arguments: gameArguments(),
    preInit: [prepareEarly],
    preRun: [mountStore],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    // The font travels inside numfall.wasm, so the code is the one file that can go missing.
    onAbort: function () { showNotice(kGameCodeMissing); },
    instantiateWasm: gameCode ? instantiateGameCode : undefined,
    numfallPage: { syncStore: syncStore, textEntry: textEntry, notice: showNotice, store: store, lines: lines },
  };

  if ('serviceWorker' in navigator && query.get('sw') !== '0') {
    navigator.serviceWorker.register('service-worker.js').catch(function () {});
  }
})();
