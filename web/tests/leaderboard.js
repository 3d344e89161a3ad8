// A real leaderboard server for the browser tests, on its own port (another
// origin than the page's), answering that page's origin only.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const net = require('net');

const kServerBin = process.env.NUMFALL_LB_BIN || path.join(__dirname, '..', '..', 'build', 'server', 'numfall-leaderboard');

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

async function startLeaderboard(pageOrigin) {
  if (!fs.existsSync(kServerBin)) return { skip: 'needs the native leaderboard server (make build) at ' + kServerBin };
  const help = execFileSync(kServerBin, ['--help']).toString();
  if (!help.includes('--cors-origin')) {
    return { skip: "needs the leaderboard server's --cors-origin option, which this tree's server does not have yet" };
  }
  const port = await freePort();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numfall-web-lb-'));
  const child = spawn(kServerBin, ['--port', String(port), '--bind', '127.0.0.1', '--store', 'sqlite',
    '--db', path.join(dir, 'board.db'), '--cors-origin', pageOrigin], { stdio: 'ignore' });
  const url = 'http://127.0.0.1:' + port;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(url + '/v1/health')).ok) break;
    } catch (e) { /* not up yet */ }
    await new Promise((done) => setTimeout(done, 50));
  }
  return {
    url,
    // The player as the server knows them: registered, with a rank once they have a score.
    async player(name) {
      const reply = await fetch(url + '/v1/rank?name=' + encodeURIComponent(name));
      return reply.ok ? reply.json() : null;
    },
    stop() {
      child.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

module.exports = { startLeaderboard };
