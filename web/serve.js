#!/usr/bin/env node
// Serves the built page: `node web/serve.js BUILD [--port N] [--bind ADDR]`.
// 127.0.0.1 by default; `--bind 0.0.0.0` lets a phone on the same network in.
// Files are sent gzip-compressed to a browser that takes it, as a web host would.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
const kPageFiles = /^[a-z0-9][a-z0-9.-]*$/;

function parseArgs(argv) {
  const out = { root: argv[0], port: 8080, bind: '127.0.0.1', omit: [] };
  for (let i = 1; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--port') out.port = Number(value);
    else if (flag === '--bind') out.bind = value;
    else if (flag === '--omit') out.omit.push(value);
    else throw new Error('unknown option ' + flag + ' (use --port N, --bind ADDR)');
  }
  if (!out.root || !fs.existsSync(path.join(out.root, 'index.html'))) {
    throw new Error('no built page in ' + out.root + ': run make web first');
  }
  return out;
}

// One page's files, from the build folder only; a name with a slash or
// starting with a dot is never looked up.
function createServer(options) {
  const cache = new Map();
  return http.createServer(function (req, res) {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname.slice(1)) || 'index.html';
    const file = path.join(options.root, name);
    if (!kPageFiles.test(name) || options.omit.includes(name) || !kTypes[path.extname(name)] ||
        !fs.existsSync(file)) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    const stat = fs.statSync(file);
    let entry = cache.get(name);
    if (!entry || entry.mtimeMs !== stat.mtimeMs) {
      const raw = fs.readFileSync(file);
      entry = { mtimeMs: stat.mtimeMs, raw: raw, gz: zlib.gzipSync(raw, { level: 9 }) };
      cache.set(name, entry);
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const headers = { 'Content-Type': kTypes[path.extname(name)], 'Cache-Control': 'no-cache' };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    const body = gzip ? entry.gz : entry.raw;
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
}

module.exports = { createServer };

if (require.main === module) {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (e) {
    console.error('play-web: ' + e.message);
    process.exit(2);
  }
  createServer(options).listen(options.port, options.bind, function () {
    const host = options.bind === '0.0.0.0' ? require('os').hostname() : options.bind;
    console.log('Numfall: open http://' + host + ':' + this.address().port + '/ (Ctrl-C stops)');
  });
}
