#!/usr/bin/env node
// A CPU profile of the page's start on a fresh profile, up to its first
// frame: `node web/tests/profile.js BUILD [OUT.cpuprofile]`. Prints where the
// time went by function (self and with what it calls); a build linked with
// --profiling-funcs names the wasm functions.
'use strict';
const fs = require('fs');
const { Browser } = require('./cdp');
const { createServer } = require('../serve');

const build = process.argv[2] || 'build-web';
const out = process.argv[3];
const kShown = 30;

const kStampFirstFrame = `(function stamp() {
  const r = window.Module && Module.calledRun && JSON.parse(UTF8ToString(Module._numfall_report()));
  if (r && r.frames >= 1) { window.numfallFirstFrameMs = performance.now(); return; }
  requestAnimationFrame(stamp);
})();`;

// Self time per node, then each node's total through its children.
function summarise(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  profile.samples.forEach((id, i) => self.set(id, (self.get(id) || 0) + (deltas[i + 1] || 0) / 1000));
  const selfByName = new Map();
  const totalByName = new Map();
  const total = (node, onPath) => {
    const name = node.callFrame.functionName || '(' + (node.callFrame.url.split('/').pop() || 'anonymous') + ')';
    let sum = self.get(node.id) || 0;
    selfByName.set(name, (selfByName.get(name) || 0) + sum);
    const seen = new Set(onPath).add(name);
    for (const child of node.children || []) sum += total(byId.get(child), seen);
    // A recursive name counts once.
    if (!onPath.has(name)) totalByName.set(name, (totalByName.get(name) || 0) + sum);
    return sum;
  };
  total(profile.nodes[0], new Set());
  const top = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, kShown)
    .map(([name, ms]) => `  ${ms.toFixed(1).padStart(7)} ms  ${name}`).join('\n');
  console.log('with what it calls:\n' + top(totalByName));
  console.log('self:\n' + top(selfByName));
}

async function main() {
  const server = createServer({ root: build, omit: [] });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const site = 'http://127.0.0.1:' + server.address().port + '/';
  const browser = await Browser.launch();
  const page = await browser.newPage();
  await page.phone(390, 844, 2);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kStampFirstFrame });
  await page.send('Profiler.enable');
  await page.send('Profiler.setSamplingInterval', { interval: 100 });
  await page.send('Profiler.start');
  await page.goto(site + '?sw=0');
  const first = await page.waitFor('window.numfallFirstFrameMs', 20000, 'the first frame');
  const { profile } = await page.send('Profiler.stop');
  console.log(`first frame at ${first.toFixed(0)} ms from navigation (profiling slows it)`);
  if (out) fs.writeFileSync(out, JSON.stringify(profile));
  summarise(profile);
  await browser.close();
  server.close();
  process.exit(0);
}

main().catch((e) => { console.error(e); process.exit(1); });
