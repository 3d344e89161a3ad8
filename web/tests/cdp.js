// A headless Chromium with phone metrics and touch, driven over the DevTools
// protocol: just the calls the page's tests use.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH: scripts/install-web-deps.sh --browser installs it');
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

class Page {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.errors = [];
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id && this.waiting.has(message.id)) {
        const { resolve, reject } = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(message.error.message));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    });
    this.listeners.push((m) => {
      if (m.method === 'Runtime.exceptionThrown') this.errors.push(m.params.exceptionDetails.exception ?
        m.params.exceptionDetails.exception.description : m.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (reply.exceptionDetails) throw new Error('page: ' + (reply.exceptionDetails.exception ?
      reply.exceptionDetails.exception.description : reply.exceptionDetails.text));
    return reply.result.value;
  }

  async waitFor(expression, timeoutMs = 15000, what = expression) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      let value;
      // A promise that never settles must not hold the wait past its time.
      const bounded = `Promise.race([Promise.resolve(${expression}), new Promise((r) => setTimeout(r, 1000))])`;
      try { value = await this.evaluate(bounded); } catch (e) { value = undefined; }
      if (value) return value;
      if (Date.now() > until) throw new Error('timed out waiting for ' + what);
      await sleep(50);
    }
  }

  async phone(width, height, scale) {
    await this.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: scale, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  touch(type, points) {
    return this.send('Input.dispatchTouchEvent',
      { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1, radiusX: 1, radiusY: 1, force: 1 })) });
  }

  async tap(point) {
    await this.touch('touchStart', [point]);
    await sleep(80);
    await this.touch('touchEnd', []);
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  async screenshot(file) {
    const shot = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
  }
}

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'numfall-chromium-'));
    const args = ['--headless=new', '--remote-debugging-port=0', '--user-data-dir=' + profile,
      '--no-first-run', '--no-default-browser-check', '--disable-gpu', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
    const port = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text.slice(-400))), 20000);
      child.stderr.on('data', (chunk) => {
        text += chunk;
        const match = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(text);
        if (match) { clearTimeout(timer); resolve(Number(match[1])); }
      });
    });
    return new Browser(child, port, profile);
  }

  constructor(child, port, profile) {
    this.child = child;
    this.port = port;
    this.profile = profile;
  }

  async newPage() {
    const reply = await fetch('http://127.0.0.1:' + this.port + '/json/new?about:blank', { method: 'PUT' });
    const target = await reply.json();
    const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
    const page = new Page(socket);
    page.targetId = target.id;
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async closePage(page) {
    await fetch('http://127.0.0.1:' + this.port + '/json/close/' + page.targetId);
    page.socket.close();
  }

  async close() {
    this.child.kill('SIGTERM');
    await new Promise((done) => { this.child.once('exit', done); setTimeout(done, 3000); });
    try { fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* chromium's last writes */ }
  }
}

module.exports = { Browser, sleep };
