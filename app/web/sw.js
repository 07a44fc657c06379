// The page's service worker: it keeps this build's files in a cache of its own, so the
// game starts and plays with no network, and it drops every older build's cache once it
// takes over. The build writes the cache's name and the file list (the game's files
// carry their content's hash in their names, so a name always means the same bytes).
'use strict';

const kCache = 'glyphery-@BUILD_ID@';
const kFiles = [@FILES@];
const kPage = 'index.html';
// A network that answers this slowly counts as none: the cached page starts instead.
const kPageTimeoutMs = 4000;

const scoped = (name) => new URL(name, self.registration.scope).href;
const kKnown = new Set(kFiles.map(scoped));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The page itself is asked of the server again; the hashed files may come from the
    // browser's cache, where they are the same bytes for ever.
    await cache.addAll(kFiles.map((name) =>
        new Request(scoped(name), {cache: name === kPage ? 'no-cache' : 'default'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('glyphery-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page: the server's latest when it answers, else this build's copy.
async function page(request) {
  const cached = () => caches.open(kCache).then((c) => c.match(scoped(kPage)));
  try {
    const response = await Promise.race([
      fetch(request),
      new Promise((_, reject) => setTimeout(() => reject(new Error('timeout')), kPageTimeoutMs)),
    ]);
    if (response.status < 500) return response;
    return (await cached()) || response;
  } catch (e) {
    const copy = await cached();
    if (copy) return copy;
    throw e;
  }
}

// A file of this build: the cache's copy, else the network's (kept for the next time).
async function file(request) {
  const cache = await caches.open(kCache);
  const hit = await cache.match(request, {ignoreSearch: true});
  if (hit) return hit;
  const response = await fetch(request);
  if (response.ok) cache.put(request, response.clone()).catch(() => {});
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;  // the score service's posts go to the network
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  url.search = '';
  if (kKnown.has(url.href)) event.respondWith(file(request));
});
