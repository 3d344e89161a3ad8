// Keeps the game's files so that a later visit starts with no network. The
// network is asked first, so a new build reaches the player at once; its
// answer refreshes the copy, and without an answer the copy serves.
'use strict';
const kCache = 'numfall-page';
const kFiles = ['./', 'index.html', 'numfall-page.js', 'numfall-page.css', 'numfall.js', 'numfall.wasm',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

function sameOrigin(request) {
  return new URL(request.url).origin === self.location.origin;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  // The leaderboard is another origin's, and only GETs are kept.
  if (request.method !== 'GET' || !sameOrigin(request)) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept ||
    (request.mode === 'navigate' ? caches.match('index.html') : Response.error()))));
});
