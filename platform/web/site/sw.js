// Keeps the whole site in one cache so that the program opens without a
// network. The build writes the two lines below: the site's files and a hash
// of their contents, so any change to the site makes a new worker and a new cache.
'use strict';

const CACHE = 'estrazia-development';
const FILES = ['index.html'];

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        // Straight from the server, never from the HTTP cache, so the new cache holds the new files.
        await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
        // A new version serves the next page load; it need not wait for every tab to close.
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        const names = await caches.keys();
        await Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name)));
        // The first visit, too, works offline from here on, without another load.
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    // Another origin's requests, and anything but reads, go to the network untouched and uncached.
    if (url.origin !== self.location.origin || request.method !== 'GET') return;
    const scope = new URL(self.registration.scope);
    if (!url.pathname.startsWith(scope.pathname)) return;
    if (url.pathname.endsWith('/')) url.pathname += 'index.html';
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const cached = await cache.match(url.href, { ignoreSearch: request.mode === 'navigate' });
        return cached || fetch(request);
    })());
});
