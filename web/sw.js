// The service worker of the installed app: it keeps every file of the site
// in the browser's cache on the first visit, so that the game starts with
// no network afterwards. The build writes the site's file list and a
// version made of their contents below; a new site is a new worker, which
// fetches the new files, takes over from the old one and drops its cache.
"use strict";

const VERSION = "@VERSION@";
const FILES = [@FILES@];
const CACHE = "kelvoran-" + VERSION;

self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache: the files of this version, not older ones.
    await cache.addAll(FILES.map(name => new Request(name, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("kelvoran-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The site's own files from the cache; anything else (there is nothing
// else) from the network. A world hall of fame's server (kelvoran-hall)
// serves its page and answers beside the site: those are always its own.
self.addEventListener("fetch", event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (url.pathname.startsWith("/api/") || url.pathname === "/hall") return;
  // Matched without opening the cache: opening would make it anew when a
  // newer worker has just dropped it.
  event.respondWith((async () => {
    const kept = await caches.match(request, { ignoreSearch: true, cacheName: CACHE }) ||
      (request.mode === "navigate" ? await caches.match("./", { cacheName: CACHE }) : undefined);
    return kept || fetch(request);
  })());
});
