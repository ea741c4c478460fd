// Installing and offline: registers the service worker (sw.js) that keeps the whole site of
// this build, and says when a newer build is ready. A browser without service workers (or a
// page opened from file://) runs the page as it is, from the server.
//
// moduleUrl() names a file of this build (?v=VERSION): the worker answers it from this
// build's set only, and a browser's HTTP cache never gives an older build's file for it.
import { VERSION } from "./pc_version.js";

const offline = {
    version: VERSION,
    supported: "serviceWorker" in navigator && window.isSecureContext && location.protocol !== "file:",
    registered: false,   // the worker is registered
    updateReady: false,  // a newer build waits
    asked: false,        // this page asked for it ("reload")
    error: null,
};
window.pcOffline = offline;

export function moduleUrl(path) {
    return path + (path.includes("?") ? "&" : "?") + "v=" + VERSION;
}
offline.moduleUrl = moduleUrl;

function showUpdate(registration) {
    if (offline.updateReady) return;
    offline.updateReady = true;
    const bar = document.createElement("div");
    bar.id = "update";
    bar.setAttribute("role", "status");
    bar.append("A new version is ready — ");
    const reload = document.createElement("button");
    reload.type = "button";
    reload.textContent = "reload";
    reload.addEventListener("click", () => {
        offline.asked = true;
        if (registration.waiting) registration.waiting.postMessage("activate");
        else location.reload();
    });
    bar.append(reload);
    document.body.prepend(bar);
}

function watch(registration) {
    const waitFor = worker => worker.addEventListener("statechange", () => {
        // The first worker of a page is no update: it only keeps this build.
        if (worker.state === "installed" && navigator.serviceWorker.controller) showUpdate(registration);
    });
    if (registration.waiting && navigator.serviceWorker.controller) showUpdate(registration);
    if (registration.installing) waitFor(registration.installing);
    registration.addEventListener("updatefound", () => waitFor(registration.installing));
}

async function register() {
    try {
        const registration = await navigator.serviceWorker.register("sw.js", { updateViaCache: "none" });
        offline.registered = true;
        watch(registration);
        // This page asked for the newer build: it shows it at once. Another page's asking
        // leaves this one running; its next module load is refused (410), never mixed.
        navigator.serviceWorker.addEventListener("controllerchange", () => {
            if (offline.asked) location.reload();
        });
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "visible") registration.update().catch(e => console.warn("sw.js update:", e));
        });
    } catch (error) {
        offline.error = String(error);
        console.warn("the page runs without its service worker: " + error);
    }
}

if (offline.supported) register();
