// Threads for kalderon. Where the page is cross-origin isolated (its service worker or the
// server sends the headers) kalderon runs from kalderon_threads.js, whose drawing engine
// counts rows in workers beside the program; elsewhere, and for the other programs (a child
// started with workers would show later), the one-thread module. ?threads=N chooses: 1 the
// one-thread module, N threads in all; by default one a processor, as the program natively.
import { on } from "./page_events.js";

const asked = Number.parseInt(new URLSearchParams(location.search).get("threads") || "", 10);
export const threads = asked >= 1 ? Math.min(asked, 64) : (navigator.hardwareConcurrency || 1);

// The module file (without .js) that runs `program`.
export function moduleOf(program) {
    return program === "kalderon" && self.crossOriginIsolated && threads > 1 ? "kalderon_threads" : program;
}

// Before an instance of `program` starts: the threads its engine may use.
export function setThreads(mod, program) {
    if (moduleOf(program) === program) return;
    mod.ENV.PC_THREADS = String(threads);
    mod.pcThreads = threads;
}

// The workers of the engine's helpers are made once the instance has shown its first picture,
// so the page starts as quickly as without threads; they load in the background and are
// ready when the engine starts its helpers (its first drawing pass runs alone). A worker
// takes its thread only when the page has a turn, which a program waiting for a key gives.
on("picture", ({ mod }) => {
    if (!mod.pcThreads || mod.pcWorkersMade || !mod.PThread) return;
    mod.pcWorkersMade = true;
    const pool = mod.PThread;
    for (let i = 1; i < mod.pcThreads; ++i) {
        pool.allocateUnusedWorker();
        const worker = pool.unusedWorkers[pool.unusedWorkers.length - 1];
        pool.loadWasmModuleToWorker(worker);
        // A program that ends while its workers still load ends them with it, and each tells
        // that its load failed: no fault then, only while the program runs.
        const told = worker.onerror;
        worker.onerror = e => {
            if (!mod.pcEnded) return told.call(worker, e);
            e.preventDefault();
        };
    }
});
