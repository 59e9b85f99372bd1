// The service worker of the installed app: it keeps the files of one
// version of the site in the browser's cache, so that the game starts with
// no network afterwards. The build writes below the site's version and each
// file's SHA-256; a file whose bytes are not those is never kept nor served,
// so a site fetched while a new one is being copied onto the server (a new
// page with the old game, or the other way round) never becomes a version:
// its install fails and the version in use stays. A new version takes over
// only once every one of its files is kept; the previous one is kept too,
// so that a page which cannot start can offer it, under ./v/VERSION/.
// The other editions' data are kept when the player first switches to one.
"use strict";

const VERSION = "@VERSION@";
// [name, SHA-256 in hex, fetched at install]
const FILES = [@FILES@];
const PREFIX = "kelvoran-";
const CACHE = PREFIX + VERSION;
// The versions that started a game here, newest last (a list in a cache of its own).
const STARTED = PREFIX + "started";

const digests = new Map(FILES.map(([name, digest]) => [name, digest]));

async function sha256(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest("SHA-256", buffer));
  return Array.from(bytes, b => b.toString(16).padStart(2, "0")).join("");
}

class WrongFile extends Error {}

// The file of this version from the network, its bytes checked; once more
// past the HTTP cache when the first answer is not this version's.
async function fetchChecked(name) {
  for (const cache of ["no-cache", "reload"]) {
    const response = await fetch(new Request(name, { cache }));
    if (!response.ok) throw new WrongFile(name + ": HTTP " + response.status);
    const body = await response.arrayBuffer();
    // Kept with its type alone: the body is already decoded.
    if (await sha256(body) === digests.get(name)) {
      return new Response(body, { status: 200,
        headers: { "Content-Type": response.headers.get("Content-Type") || "application/octet-stream" } });
    }
  }
  throw new WrongFile(name + " is not the file of version " + VERSION);
}

self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // All or nothing: a file not this version's fails the install, and
    // the cache begun is dropped.
    try {
      await Promise.all(FILES.filter(f => f[2]).map(async ([name]) => {
        if (await cache.match(name)) return;
        await cache.put(name, await fetchChecked(name));
      }));
    } catch (e) {
      await caches.delete(CACHE);
      // A first visit's page waits for the worker: it is told why it waits no more.
      for (const client of await self.clients.matchAll({ includeUncontrolled: true, type: "window" }))
        client.postMessage({ kind: "install-failed", wrongFile: e instanceof WrongFile, reason: String(e.message || e) });
      throw e;
    }
    await self.skipWaiting();
  })());
});

async function startedVersions() {
  const kept = await (await caches.open(STARTED)).match("versions");
  return kept ? kept.json() : [];
}

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    // This version, and the newest other one that started a game.
    const started = await startedVersions();
    const previous = started.filter(v => v !== VERSION).pop();
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE && name !== STARTED && name !== PREFIX + previous)
        await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page says which version started its game, and asks which earlier
// one it could fall back on.
self.addEventListener("message", event => {
  const data = event.data || {};
  const version = event.source && event.source.url ? fileOf(new URL(event.source.url)).version : VERSION;
  if (data.kind === "started") {
    event.waitUntil((async () => {
      const started = (await startedVersions()).filter(v => v !== version);
      started.push(version);
      await (await caches.open(STARTED)).put("versions", new Response(JSON.stringify(started.slice(-4))));
    })());
  } else if (data.kind === "fallback" && event.source) {
    event.waitUntil((async () => {
      const kept = await caches.keys();
      const started = (await startedVersions()).filter(v => v !== version && kept.includes(PREFIX + v));
      event.source.postMessage({ kind: "fallback", version: started.pop() || null });
    })());
  }
});

// The name of a site file in a request's path (relative to the site), and
// the version asked for: ./v/VERSION/NAME is NAME of an earlier version.
function fileOf(url) {
  const scope = new URL(self.registration.scope);
  let path = url.pathname.slice(scope.pathname.length);
  let version = VERSION;
  const m = /^v\/([0-9a-f]{16})\/(.*)$/.exec(path);
  if (m) {
    version = m[1];
    path = m[2];
  }
  return { name: path === "" || path === "index.html" ? "./" : path, version };
}

self.addEventListener("fetch", event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  const { name, version } = fileOf(url);
  if (version === VERSION && !digests.has(name)) return;
  event.respondWith((async () => {
    // Matched without opening the cache: opening would make it anew when a
    // newer worker has just dropped it.
    const kept = await caches.match(name, { ignoreSearch: true, cacheName: PREFIX + version });
    if (kept) return kept;
    if (version !== VERSION) return new Response("", { status: 404 });
    // A file not kept at install (another edition's data): fetched,
    // checked and kept now.
    try {
      const response = await fetchChecked(name);
      await (await caches.open(CACHE)).put(name, response.clone());
      return response;
    } catch (e) {
      if (e instanceof WrongFile) return new Response(e.message, { status: 503 });
      throw e;
    }
  })());
});
