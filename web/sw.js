// The service worker: keeps this build's files (the page, its scripts, the module, the content
// pack, the manifest and icons) in a cache of its own, so the game starts and plays with no
// network at all; the game then shows its offline card over a game that still loads. Each
// build has its own cache name (the build's hash, written in by web/tools/build-site.mjs), and
// an older build's cache goes when the new worker takes over.
const BUILD = "__BUILD__";
const FILES = __FILES__;
const CACHE = `sushi-order-${BUILD}`;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("sushi-order-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The build's own files come from the cache (a page's query, ?trace=1 or ?script=, does not
// make another file); anything else, a playtest script for instance, from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request)));
});
