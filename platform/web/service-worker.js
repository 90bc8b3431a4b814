// Keeps every file of the page, so that after one visit the game loads
// and plays with the network gone. The build writes the cache's name,
// taken from the content of every file it lists, and the list itself: a
// new build is a new cache, and the old one goes once the new is whole.
'use strict';
var CACHE = '@ZORVIK_CACHE@';
var FILES = [@ZORVIK_FILES@];
// The page registers the worker with the language it plays in (?lang=fr;
// none for English): the worker keeps that language's catalog and
// manifest too, and only those, in a cache of that language's own.
var LANGUAGE = new URLSearchParams(self.location.search).get('lang');
if (LANGUAGE && /^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})?$/.test(LANGUAGE)) {
  CACHE += '-' + LANGUAGE;
  FILES = FILES.concat(['catalog.' + LANGUAGE + '.json', 'manifest.' + LANGUAGE + '.webmanifest']);
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The page's own files from the cache (the address's query, ?letters,
// plays the same page); anything else from the network.
self.addEventListener('fetch', function (event) {
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, {ignoreSearch: true});
  }).then(function (kept) {
    return kept || fetch(event.request);
  }));
});
