#!/usr/bin/env node
// The page's tests in a real browser: `node web/tests/run.js BUILD`. Each test
// opens the built page in headless Chromium with a phone's metrics and touch,
// does what a player does and reads the game's own state (numfall_report).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep } = require('./cdp');
const { createServer } = require('../serve');
const { startLeaderboard } = require('./leaderboard');

const kPhone = { width: 390, height: 844, scale: 2 };
const build = process.argv[2] || 'build-web';
const only = process.argv[3] ? new RegExp(process.argv[3]) : null;
const shots = process.env.NUMFALL_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'numfall-web-shots-'));

function listen(options) {
  const server = createServer(Object.assign({ root: build, omit: [] }, options));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const origin = (server) => 'http://127.0.0.1:' + server.address().port + '/';

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// The game gives places on its canvas; the page places the canvas.
const kOnPage = `(function (p) {
  if (!p) return p;
  const box = document.getElementById('canvas').getBoundingClientRect();
  return { x: p.x + box.left, y: p.y + box.top };
})`;
// The game's state as its report gives it, the ship's place on the page.
const report = (page) => page.evaluate(
  `(function () { const s = JSON.parse(UTF8ToString(Module._numfall_report())); s.ship = ${kOnPage}(s.ship); return s; })()`);
async function element(page, name) {
  return page.evaluate(`(function () {
    const e = JSON.parse(UTF8ToString(Module.ccall('numfall_element', 'number', ['string'], [${JSON.stringify(name)}])));
    return e && { centre: ${kOnPage}(e.centre) };
  })()`);
}
async function waitForElement(page, name, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const found = await element(page, name).catch(() => null);
    if (found) return found.centre;
    if (Date.now() > until) throw new Error('no ' + name + ' on the page');
    await sleep(50);
  }
}
async function waitForState(page, test, what, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const state = await report(page).catch(() => null);
    if (state && test(state)) return state;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what + '; last report ' + JSON.stringify(state));
    await sleep(50);
  }
}
async function boot(page, url) {
  await page.goto(url);
  await page.waitFor("typeof Module !== 'undefined' && Module.calledRun === true", 20000, 'the game to start');
  return waitForState(page, (s) => s.scene === 'Main' && s.frames > 2, 'the start screen');
}
async function tapElement(page, name) {
  await page.tap(await waitForElement(page, name));
}
async function play(page) {
  await tapElement(page, 'PlayButton');
  return waitForState(page, (s) => s.game_state === 'Playing', 'play to start');
}
const notices = (page) => page.evaluate('Module.numfallPage.lines.slice()');

// Counts the animation frames the browser has run for the page: the game's
// main loop is the only one that asks for them.
const kCountAnimationFrames = `(function () {
  const request = window.requestAnimationFrame.bind(window);
  window.numfallAnimationFrames = 0;
  window.requestAnimationFrame = (callback) => request((time) => { callback(time); window.numfallAnimationFrames++; });
})();`;
// Every WebGL context asked for on the game's canvas, with its attributes.
const kRecordWebGlAsks = `(function () {
  const get = HTMLCanvasElement.prototype.getContext;
  window.numfallWebGlAsks = [];
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    if (this.id === 'canvas' && type === 'webgl') window.numfallWebGlAsks.push(Object.assign({}, attributes));
    return get.apply(this, arguments);
  };
})();`;
// A fake of what the browser gives a page in private mode: no IndexedDB.
const kNoIndexedDb = "Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });";
// A full disk as IndexedDB reports it: every write is refused for want of room.
const kFullIndexedDb = `(function () {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function () {
    if (window.numfallDiskFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return put.apply(this, arguments);
  };
})();`;
// The page hidden and shown again, as the browser tells it when the player
// switches tabs or locks the phone.
const setVisibility = (page, hidden) => page.evaluate(`
  Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
  document.dispatchEvent(new Event('visibilitychange')); true`);

// A phone with a notch and a home bar: the field must sit inside the safe
// area and the sky reach every edge. Returns false where Chromium cannot
// emulate the insets.
async function notchedPhone(page, width, height, scale) {
  await page.phone(width, height, scale);
  try {
    await page.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
    return true;
  } catch (e) {
    return false;
  }
}
const fieldBox = (page) => page.evaluate(`(function () {
  const box = document.getElementById('canvas').getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, w: innerWidth, h: innerHeight,
           sky: getComputedStyle(document.body).backgroundImage };
})()`);

const tests = [
  ['the field fills a notched phone inside its safe area, the sky to every edge', async ({ page, site }) => {
    const shapes = [[390, 844, 2], [360, 640, 3]];
    let insets = true;
    for (const [width, height, scale] of shapes) {
      insets = (await notchedPhone(page, width, height, scale)) && insets;
      await boot(page, site + '?sw=0&ads=never&lb=http://127.0.0.1:9');
      await sleep(300);
      const box = await fieldBox(page);
      const name = `${width}x${height}`;
      await page.screenshot(path.join(shots, 'start-' + name + '.png'));
      const aspect = (box.bottom - box.top) / (box.right - box.left);
      expect(Math.abs(aspect - 16 / 9) < 0.02, name + ': the field is not 9:16 but 1:' + aspect.toFixed(3));
      const top = insets ? 47 : 0, bottom = insets ? 34 : 0;
      expect(box.top >= top - 0.5 && box.bottom <= box.h - bottom + 0.5,
        name + ': the field reaches under the notch or the home bar: ' + JSON.stringify(box));
      expect(/gradient/.test(box.sky), name + ': the page has no sky around the field: ' + box.sky);
      await tapElement(page, 'LeaderboardButton');
      await waitForElement(page, 'LeaderboardRetryButton', 8000);
      await page.screenshot(path.join(shots, 'leaderboard-' + name + '.png'));
      await tapElement(page, 'LeaderboardCloseButton');
      const playing = await play(page);
      await page.touch('touchStart', [playing.ship]);
      await page.touch('touchMove', [{ x: playing.ship.x - 40, y: playing.ship.y - 20 }]);
      await sleep(200);
      await page.screenshot(path.join(shots, 'play-drag-' + name + '.png'));
      await page.touch('touchEnd', []);
    }
    // Landscape: the field centred across the width.
    await page.phone(844, 390, 2);
    await sleep(300);
    const wide = await fieldBox(page);
    await page.screenshot(path.join(shots, 'landscape-844x390.png'));
    const centre = (wide.left + wide.right) / 2;
    expect(Math.abs(centre - wide.w / 2) < 1 && wide.bottom - wide.top <= wide.h + 0.5,
      'landscape: the field is not centred: ' + JSON.stringify(wide));
    if (!insets) return 'checked without a notch: this Chromium cannot emulate safe-area insets';
  }],
  ['boots to the start screen with no page error', async ({ page, site }) => {
    const state = await boot(page, site + '?sw=0');
    expect(state.game_state === 'Prepare', 'the start screen waits for PLAY, got ' + state.game_state);
    await page.screenshot(path.join(shots, 'start-390x844.png'));
    expect(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    expect((await notices(page)).length === 0, 'notices on a good boot: ' + (await notices(page)).join(' '));
    // Escape on the start screen would leave the desktop game; a page stays.
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    const frames = (await report(page)).frames;
    await waitForState(page, (s) => s.frames > frames + 10, 'frames after Escape');
    expect((await notices(page)).length === 0, 'Escape ended the page: ' + (await notices(page)).join(' '));
  }],
  // The first-frame figure (figures.js) waits for the report's first frame.
  ['the report counts every frame the page has run, the first one included', async ({ page, site }) => {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kCountAnimationFrames });
    await boot(page, site + '?sw=0&ads=never');
    const counts = await page.evaluate(
      '({ page: window.numfallAnimationFrames, game: JSON.parse(UTF8ToString(Module._numfall_report())).frames })');
    expect(counts.page > 2 && counts.game === counts.page,
      `the page ran ${counts.page} frames and the report says ${counts.game}`);
  }],
  // A context asked for again comes back as it was first made: the page's
  // early one must be the one SDL would have made.
  ['SDL draws with the WebGL context the page made early, made as SDL asks for it', async ({ page, site }) => {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kRecordWebGlAsks });
    await boot(page, site + '?sw=0&ads=never');
    const asks = await page.evaluate('window.numfallWebGlAsks');
    expect(asks.length === 2, 'WebGL asked for ' + asks.length + ' times: ' + JSON.stringify(asks));
    // majorVersion and minorVersion are emscripten's, not the browser's.
    const [early, sdl] = asks.map(({ majorVersion, minorVersion, ...attributes }) => JSON.stringify(attributes, Object.keys(attributes).sort()));
    expect(early === sdl, `the page made ${early}, SDL asks for ${sdl}`);
  }],
  ['PLAY by a tap, then a drag moves the ship as far as the finger', async ({ page, site }) => {
    await boot(page, site + '?sw=0&ads=never');
    const playing = await play(page);
    const from = playing.ship;
    const steps = [[0, 0], [-20, -10], [-40, -20], [-60, -30]];
    for (const [index, [dx, dy]] of steps.entries()) {
      await page.touch(index === 0 ? 'touchStart' : 'touchMove', [{ x: from.x + dx, y: from.y + dy }]);
      await sleep(60);
    }
    const held = await waitForState(page, (s) => s.ship && Math.abs(s.ship.x - (from.x - 60)) < 1.5, 'the ship to follow');
    await page.screenshot(path.join(shots, 'play-drag-390x844.png'));
    await page.touch('touchEnd', []);
    expect(Math.abs(held.ship.y - (from.y - 30)) < 1.5,
      `the ship moved ${held.ship.x - from.x}, ${held.ship.y - from.y} for a finger's -60, -30`);
    expect(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
  }],
  ['a weapon button launches, and a reload keeps the spent stock', async ({ page, site }) => {
    await boot(page, site + '?sw=0&ads=never');
    const before = await play(page);
    expect(before.missiles === 1, 'a fresh profile starts with one missile, got ' + before.missiles);
    await tapElement(page, 'MissileButton');
    await waitForState(page, (s) => s.missiles === 0, 'the missile to launch');
    // The copy to IndexedDB follows the commit within a second.
    await page.waitFor('Module.numfallPage.store.copies > 0 && !Module.numfallPage.store.copying', 5000, 'a store copy');
    const copies = await page.evaluate('Module.numfallPage.store.copies');
    await sleep(1200);
    await page.waitFor(`Module.numfallPage.store.copies >= ${copies} && !Module.numfallPage.store.copying`);
    await page.send('Page.reload', { ignoreCache: false });
    await sleep(300);
    const after = await waitForState(page, (s) => s.scene === 'Main' && s.frames > 2, 'the reloaded page');
    expect(after.missiles === 0, 'after a reload the stock is ' + after.missiles + ', not the 0 left');
  }],
  ['the page hidden pauses the game, and shown it waits where it was', async ({ page, site }) => {
    await boot(page, site + '?sw=0&ads=never');
    await play(page);
    await setVisibility(page, true);
    const hidden = await waitForState(page, (s) => s.paused, 'the pause');
    expect(hidden.game_state === 'Playing', 'hidden in play keeps the game, got ' + hidden.game_state);
    await sleep(500);
    const still = await report(page);
    expect(still.score === hidden.score && still.balls_spawned === hidden.balls_spawned, 'the game ran on while paused');
    await setVisibility(page, false);
    await tapElement(page, 'ResumeButton');
    const resumed = await waitForState(page, (s) => !s.paused, 'the game to resume');
    expect(resumed.game_state === 'Playing' && resumed.score >= hidden.score, 'resumed into ' + resumed.game_state);
  }],
  ['without IndexedDB the game plays and says in one line that progress is not kept', async ({ page, site }) => {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kNoIndexedDb });
    await boot(page, site + '?sw=0&ads=never');
    await play(page);
    const lines = await notices(page);
    expect(lines.length === 1 && /not be kept/.test(lines[0]), 'notices: ' + JSON.stringify(lines));
    expect(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
  }],
  ['with IndexedDB full the game plays on, says so in one line and keeps what it stored', async ({ page, site }) => {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kFullIndexedDb });
    await boot(page, site + '?sw=0&ads=never');
    await page.waitFor('Module.numfallPage.store.copies > 0 && !Module.numfallPage.store.copying', 5000, 'a first copy');
    await page.evaluate('window.numfallDiskFull = true');
    await play(page);
    await tapElement(page, 'MissileButton');
    await waitForState(page, (s) => s.missiles === 0, 'the missile to launch');
    await page.waitFor('Module.numfallPage.lines.length > 0', 5000, 'a notice');
    const lines = await notices(page);
    expect(lines.length === 1 && /could not be saved/.test(lines[0]), 'notices: ' + JSON.stringify(lines));
    await waitForState(page, (s) => s.game_state === 'Playing' && s.frames > 0, 'play to go on');
    expect(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    await page.evaluate('window.numfallDiskFull = false');
    await page.send('Page.reload', {});
    await sleep(300);
    const after = await waitForState(page, (s) => s.scene === 'Main' && s.frames > 2, 'the reloaded page');
    expect(after.missiles === 1, 'the stock stored before the disk filled is ' + after.missiles + ', not 1');
  }],
  ['a page served without its game file says so in one line', async ({ page }) => {
    const partial = await listen({ omit: ['numfall.wasm'] });
    try {
      await page.goto(origin(partial) + '?sw=0');
      await page.waitFor('window.Module && Module.numfallPage.lines.length > 0', 15000, 'a notice');
      const lines = await notices(page);
      expect(lines.length === 1 && /numfall\.wasm/.test(lines[0]), 'notices: ' + JSON.stringify(lines));
      expect(await page.evaluate("!document.getElementById('notice').hidden"), 'the notice is not shown');
    } finally {
      partial.close();
    }
  }],
  ['with the leaderboard server unreachable the board shows its offline view and play goes on', async ({ page, site }) => {
    await boot(page, site + '?sw=0&ads=never&lb=http://127.0.0.1:9');
    await tapElement(page, 'LeaderboardButton');
    await waitForState(page, (s) => s.screens.leaderboard, 'the leaderboard');
    await waitForElement(page, 'LeaderboardRetryButton', 8000);
    await tapElement(page, 'LeaderboardCloseButton');
    await play(page);
    expect(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
  }],
  ['the leaderboard registers a typed name with a server on another origin', async ({ page, site }) => {
    const server = await startLeaderboard(site.replace(/\/$/, ''));
    if (server.skip) return 'skipped: ' + server.skip;
    try {
      await boot(page, site + '?sw=0&ads=never&lb=' + server.url);
      await tapElement(page, 'LeaderboardButton');
      await waitForElement(page, 'LeaderboardSubmitButton', 8000);
      await page.evaluate("Module.ccall('numfall_type_text', null, ['string'], ['WebTester']); true");
      await sleep(200);
      await tapElement(page, 'LeaderboardSubmitButton');
      await waitForState(page, (s) => s.screens.leaderboard, 'the board');
      let known = null;
      for (let i = 0; i < 40 && !known; i++) {
        await sleep(100);
        known = await server.player('WebTester');
      }
      expect(known && known.name === 'WebTester', 'the server does not know WebTester: ' + JSON.stringify(known));
      await page.screenshot(path.join(shots, 'leaderboard-390x844.png'));
    } finally {
      server.stop();
    }
  }],
];

// The second visit, with the page's server gone: the service worker's copy starts the game.
tests.push(['a second visit with the network cut starts from the service worker', async ({ page }) => {
  const own = await listen({});
  const site = origin(own);
  await boot(page, site);
  await page.waitFor("navigator.serviceWorker.ready.then(() => caches.open('numfall-page'))" +
    ".then((c) => c.keys()).then((k) => k.length >= 9)", 15000, 'the service worker to keep the files');
  own.close();
  own.closeAllConnections();
  await page.goto(site + '?seed=2');
  await sleep(300);
  const state = await waitForState(page, (s) => s.scene === 'Main' && s.frames > 2, 'the offline start', 20000);
  expect(state.game_state === 'Prepare', 'offline start in ' + state.game_state);
  await play(page);
}]);

async function main() {
  const site = await listen({});
  const browser = await Browser.launch();
  let failed = 0;
  const started = Date.now();
  for (const [name, run] of tests) {
    if (only && !only.test(name)) continue;
    const page = await browser.newPage();
    // Each test starts as a first visit: no store, no service worker.
    await page.send('Storage.clearDataForOrigin', { origin: origin(site).replace(/\/$/, ''), storageTypes: 'all' });
    await page.phone(kPhone.width, kPhone.height, kPhone.scale);
    const t0 = Date.now();
    try {
      const outcome = await run({ page, site: origin(site), browser });
      console.log((outcome ? 'SKIP ' : 'ok   ') + name + (outcome ? ' (' + outcome + ')' : '') + ` [${Date.now() - t0} ms]`);
    } catch (e) {
      failed++;
      console.log('FAIL ' + name + ': ' + e.message);
    }
    await browser.closePage(page).catch(() => {});
  }
  await browser.close();
  site.close();
  console.log(`${failed ? 'FAILED' : 'passed'}: browser tests in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${shots}`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
