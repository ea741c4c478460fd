// The page's service worker (sw.js, made from this file by make_offline_set.py): the whole
// site of one build kept in one cache, so the page and every program run with the server gone,
// and the headers that make the page cross-origin isolated on any static host.
//
// One build, one cache: installing fetches every file of FILES past the HTTP cache and keeps
// the set only when each file has its build's hash, so a .js and its .wasm are never of two
// builds. A newer build's worker waits until the page asks for it ("a new version is ready —
// reload"); once active it removes the older sets. A request naming a version (?v=, as the
// page asks for the programs' modules) is answered from that version's set only: a page of
// an older build whose set is gone gets 410 instead of a module of another build.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const PREFIX = "pc-site-";
const CACHE = PREFIX + VERSION;

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, "0")).join("");
}

function inScope(path) {
    return new URL(path, self.registration.scope).href;
}

async function keepSet() {
    const cache = await caches.open(CACHE);
    try {
        await Promise.all(FILES.map(async ([path, hash]) => {
            const response = await fetch(new Request(inScope(path), { cache: "no-store" }));
            if (!response.ok) throw new Error(path + ": HTTP " + response.status);
            const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
            if (got !== hash) throw new Error(path + " is not of build " + VERSION);
            await cache.put(inScope(path), response);
        }));
    } catch (error) {
        // A set half of one build and half of another is never kept; the next check tries again.
        await caches.delete(CACHE);
        throw error;
    }
}

self.addEventListener("install", event => event.waitUntil(keepSet()));

self.addEventListener("activate", event => event.waitUntil((async () => {
    for (const name of await caches.keys()) {
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
})()));

self.addEventListener("message", event => {
    if (event.data === "activate") self.skipWaiting();
    if (event.data === "version" && event.source) event.source.postMessage({ version: VERSION });
});

// The response with the headers of cross-origin isolation (the page's threads need it).
function isolated(response) {
    if (response.type === "opaque" || response.status === 0) return response;
    const headers = new Headers(response.headers);
    headers.set("Cross-Origin-Opener-Policy", "same-origin");
    headers.set("Cross-Origin-Embedder-Policy", "require-corp");
    headers.set("Cross-Origin-Resource-Policy", "same-origin");
    return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function answer(request, path, version) {
    const wanted = version ? PREFIX + version : CACHE;
    if (await caches.has(wanted)) {
        const kept = await (await caches.open(wanted)).match(inScope(path));
        if (kept) return isolated(kept);
    } else if (version && version !== VERSION) {
        return new Response("a new version is ready — reload", { status: 410, statusText: "Gone" });
    }
    // Not in the set (or the set was evicted): the network, as without a worker.
    return isolated(await fetch(request));
}

self.addEventListener("fetch", event => {
    const request = event.request;
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
    let path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
    if (path === "" || path.endsWith("/")) path += "index.html";
    event.respondWith(answer(request, path, url.searchParams.get("v")));
});
