#!/usr/bin/env node
// The browser build's figures: `node web/tests/figures.js BUILD`. Prints the
// compressed download, the first frame on fresh profiles (from 127.0.0.1 and
// over an emulated phone link), the wasm heap, the frame work during autoplay,
// and the store's loss window when a tab is killed right after a purchase.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { Browser, sleep } = require('./cdp');
const { createServer } = require('../serve');

const build = process.argv[2] || 'build-web';
const kFirstFrames = 5;
const kWarmupWaitMs = 2500;
// A phone's link as the first frame also meets it: the code's download then
// leaves the page time to prepare, which 127.0.0.1 does not.
const kPhoneLink = { latencyMs: 60, mbitPerS: 20 };
const kKillDelaysMs = [0, 100, 300, 600, 1000, 1500, 2500];
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';

// Stamps the first frame from inside the page, at the animation frame that
// follows it, so the figure has no polling delay of ours in it.
const kStampFirstFrame = `(function stamp() {
  const r = window.Module && Module.calledRun && JSON.parse(UTF8ToString(Module._numfall_report()));
  if (r && r.frames >= 1) { window.numfallFirstFrameMs = performance.now(); return; }
  requestAnimationFrame(stamp);
})();`;
const report = (page) => page.evaluate('JSON.parse(UTF8ToString(Module._numfall_report()))');

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.phone(390, 844, 2);
  return page;
}

function download() {
  const files = ['numfall.wasm', 'numfall.js', 'index.html', 'numfall-page.js', 'numfall-page.css'];
  let raw = 0, gz = 0;
  const parts = files.map((name) => {
    const bytes = fs.readFileSync(path.join(build, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    return `${name} ${mb(bytes.length)} (${mb(packed)} gz)`;
  });
  console.log(`download: ${mb(gz)} gzip -9, ${mb(raw)} raw; ${parts.join(', ')}`);
}

// The server packs each file on its first request; a browser must not wait
// for that in a figure of its own loading.
async function warmServer(site) {
  for (const name of ['index.html', 'numfall-page.js', 'numfall-page.css', 'numfall.js', 'numfall.wasm']) {
    await fetch(site + name, { headers: { 'Accept-Encoding': 'gzip' } }).then((reply) => reply.arrayBuffer());
  }
}

function linkName(link) {
  return link ? `, over an emulated ${link.latencyMs} ms, ${link.mbitPerS} Mbit/s link` : '';
}

async function emulateLink(page, link) {
  const bytesPerS = link.mbitPerS * 125000;
  await page.send('Network.enable');
  await page.send('Network.emulateNetworkConditions',
    { offline: false, latency: link.latencyMs, downloadThroughput: bytesPerS, uploadThroughput: bytesPerS });
}

async function firstFrames(site, link) {
  await warmServer(site);
  const times = [];
  const warmups = [];
  for (let i = 0; i < kFirstFrames; i++) {
    const browser = await Browser.launch();
    const page = await phonePage(browser);
    if (link) await emulateLink(page, link);
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kStampFirstFrame });
    await page.goto(site + '?sw=0');
    times.push(await page.waitFor('window.numfallFirstFrameMs', 20000, 'the first frame'));
    // What the first frame left for later is made in the frames after it.
    await sleep(kWarmupWaitMs);
    warmups.push((await report(page)).frame_work_ms.warmup_max);
    await browser.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first frame, fresh profile${linkName(link)}: median ${times[times.length >> 1].toFixed(0)} ms ` +
    `(${times.map((t) => t.toFixed(0)).join(', ')} ms from navigation); ` +
    `longest frame of the first second after it: ${warmups.map((t) => t.toFixed(1)).join(', ')} ms`);
}

async function autoplay(browser, site) {
  const page = await phonePage(browser);
  await page.goto(site + '?sw=0&autoplay=1&ads=never');
  await page.waitFor("window.Module && Module.calledRun === true", 20000, 'the game');
  await sleep(1000);
  const heapAtBoot = await page.evaluate('Module.HEAP8.length');
  await sleep(20000);
  const state = await report(page);
  const heap = await page.evaluate('Module.HEAP8.length');
  const work = state.frame_work_ms;
  console.log(`wasm heap: ${mb(heapAtBoot)} after boot, ${mb(heap)} after 20 s of autoplay`);
  console.log(`frame work during autoplay (${state.frames} frames, ${state.games} games): p50 ${work.p50.toFixed(2)} ms, ` +
    `p99 ${work.p99.toFixed(2)} ms, max ${work.max.toFixed(2)} ms after the first second`);
}

// A spent missile, then the tab's renderer killed after `delayMs`: is the
// spending there on the next visit?
async function survivesKill(browser, site, delayMs) {
  const page = await phonePage(browser);
  await page.goto(site + '?sw=0&ads=never');
  await page.waitFor("window.Module && Module.calledRun === true && Module.numfallPage.store.usable", 20000, 'the game');
  const before = (await report(page)).missiles;
  const play = JSON.parse(await page.evaluate("UTF8ToString(Module.ccall('numfall_element','number',['string'],['PlayButton']))"));
  const box = await page.evaluate("(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top }; })()");
  await page.tap({ x: play.centre.x + box.x, y: play.centre.y + box.y });
  await page.waitFor("JSON.parse(UTF8ToString(Module._numfall_report())).game_state === 'Playing'", 10000, 'play');
  const missile = JSON.parse(await page.evaluate("UTF8ToString(Module.ccall('numfall_element','number',['string'],['MissileButton']))"));
  await page.tap({ x: missile.centre.x + box.x, y: missile.centre.y + box.y });
  await page.waitFor(`JSON.parse(UTF8ToString(Module._numfall_report())).missiles === ${before - 1}`, 5000, 'the launch');
  await sleep(delayMs);
  // A killed renderer never answers the call.
  page.send('Page.crash').catch(() => {});
  await sleep(500);
  await browser.closePage(page).catch(() => {});
  const again = await phonePage(browser);
  await again.goto(site + '?sw=0&ads=never');
  await again.waitFor("window.Module && Module.calledRun === true", 20000, 'the next visit');
  await sleep(300);
  const after = (await report(again)).missiles;
  // Put the stock back for the next trial.
  await browser.closePage(again);
  return after === before - 1;
}

async function lossWindow(site) {
  const results = [];
  for (const delay of kKillDelaysMs) {
    const browser = await Browser.launch();
    results.push(`${delay} ms ${(await survivesKill(browser, site, delay)) ? 'kept' : 'lost'}`);
    await browser.close();
  }
  console.log('a purchase then the tab killed after: ' + results.join(', '));
}

async function main() {
  const only = process.argv[3];
  const server = createServer({ root: build, omit: [] });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const site = 'http://127.0.0.1:' + server.address().port + '/';
  if (!only || only === 'download') download();
  if (!only || only === 'first-frame') await firstFrames(site);
  if (!only || only === 'first-frame-link') await firstFrames(site, kPhoneLink);
  if (!only || only === 'autoplay') {
    const browser = await Browser.launch();
    await autoplay(browser, site);
    await browser.close();
  }
  if (!only || only === 'loss') await lossWindow(site);
  server.close();
  process.exit(0);
}

main().catch((e) => { console.error(e); process.exit(1); });
