// The page's service worker: the page's files and the first level's held-back assets, cached when it installs
// (the page registers it after its first drawn frame) under a cache named by the build's content hash, served from
// there first, so the game starts and plays offline. The other levels' assets, fetched when a level first opens,
// join the same cache as they come (as does any file fetched without a query). A new build installs a new cache
// and removes the old ones as it takes over: a page never mixes the files of two builds from the cache. The build
// writes BUILD and FILES (web/site.py).
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'kerbstone-' + BUILD;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('kerbstone-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page itself, whatever its address's options (?scene=9&autopilot).
    const key = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : request;
    const cached = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && !url.search) cache.put(request, response.clone());
    return response;
  })());
});
