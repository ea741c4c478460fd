// Instances: each run of a program is a fresh instance of its module. A program that runs
// another (tutormenu -> lektor) waits, suspended, while the child runs in an instance of its
// own; the machine is copied into the child and back at its end.
//
// Every run has a token (pc.runs when it started): an instance of a run the page has left
// stays suspended and can write nothing of the run after it.
import { EXPORTS } from "./page_api.js";
import { emit } from "./page_events.js";
import { ensureFilesFor } from "./page_folder.js";
import { linkInputs } from "./page_link.js";
import { focusInMenu } from "./page_phone.js";
import { clearPicture, drawFrom } from "./page_picture.js";
import { moduleUrl } from "./pc_offline.js";
import { PROGRAMS } from "./page_programs.js";
import { current, instances, pc, timing } from "./page_state.js";
import { say } from "./page_status.js";
import { moduleOf, setThreads } from "./page_threads.js";

const programs = new Map();  // name -> promise of {factory, wasm}, kept once loaded
let progress = () => {};     // tells a run waiting for its module the bytes so far
let notice = "";             // what the page said at the run's start, said again once loaded

// The response to a fetch of `file` at `url`; throws with the file and the reason when the
// server cannot be reached or does not give it.
export async function fetchOk(file, url = file) {
    let r;
    try {
        r = await fetch(url);
    } catch (e) {
        throw new Error(file + " could not be fetched: " + (e.message || e));
    }
    if (!r.ok) throw new Error(file + " could not be fetched: " + r.status + " " + r.statusText);
    return r;
}

// Fetches `file` whole, telling the bytes so far; throws with the file and the reason.
// The file is asked for as this build's (moduleUrl).
async function fetchBytes(file) {
    const r = await fetchOk(file, moduleUrl(file));
    const total = Number(r.headers.get("Content-Length")) || 0;
    const reader = r.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
        progress(file, size, total);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
        bytes.set(p, at);
        at += p.length;
    }
    return bytes;
}

// Why a script at `url` did not load: its status, or that the server cannot be reached.
async function whyNotLoaded(file, url) {
    try {
        await fetchOk(file, url);
        return file + " does not run as a script";
    } catch (e) {
        return e.message;
    }
}

// The module of `program` (moduleOf: the threaded kalderon where the page is isolated): its
// factory, from a script of this build, and its .wasm, fetched with the bytes told.
function loadProgram(program) {
    const name = moduleOf(program);
    if (!programs.has(name)) {
        const loading = (async () => {
            const factoryLoaded = new Promise((resolve, reject) => {
                const script = document.createElement("script");
                script.src = moduleUrl(name + ".js");  // this build's, with its .wasm below
                script.onload = resolve;
                script.onerror = () => whyNotLoaded(name + ".js", script.src).then(why => reject(new Error(why)));
                document.head.appendChild(script);
            });
            const [, wasm] = await Promise.all([factoryLoaded, fetchBytes(name + ".wasm")]);
            const factory = window["pc_program_" + name];
            if (typeof factory !== "function") throw new Error(name + ".js does not define pc_program_" + name);
            return { factory, wasm };
        })();
        programs.set(name, loading);
        // A failed load is tried again at the next run.
        loading.catch(() => programs.delete(name));
    }
    return programs.get(name);
}

// Starts fetching a program's module before it is needed. A failure here is told by the run
// that waits for the module (the load is tried again for it), so it is only noted.
export function preload(name) {
    loadProgram(name).catch(e => console.info("preloading " + name + ": " + (e.message || e)));
}

// Calls an export with strings, passed as UTF-8 in the instance's memory.
export function callWithStrings(mod, fn, strings, ...rest) {
    const pointers = strings.map(s => {
        const size = mod.lengthBytesUTF8(s) + 1;
        const p = mod._malloc(size);
        mod.stringToUTF8(s, p, size);
        return p;
    });
    try {
        return mod[fn](...pointers, ...rest);
    } finally {
        pointers.forEach(p => mod._free(p));
    }
}

// Calls `use` with the address of a copy of `bytes` in the instance's memory.
export function withBytes(mod, bytes, use) {
    const at = mod._malloc(Math.max(bytes.length, 1));
    try {
        mod.HEAPU8.set(bytes, at);
        return use(at);
    } finally {
        mod._free(at);
    }
}

// Runs one program in a fresh instance; resolves with its exit code, its machine at the end
// and, for the first program, why it ended ({failed} when it could not be started).
function startInstance(name, argv, image, id, script, run) {
    return new Promise(resolve => {
        let mod = null;
        let settled = false;
        // `told`: the reason when the page knows it (a stop, a module that would not load).
        const settle = (code, told, failed = false) => {
            if (settled) return;
            settled = true;
            drawFrom(mod, true);
            mod.pcEnded = true;
            const at = mod.pcMachineAt;
            const machine = at ? mod.HEAPU8.slice(at, at + mod.pcMachineSize) : null;
            let rest = "", reason = told || "";
            if (at) {
                try {
                    rest = mod.UTF8ToString(mod._pc_page_script_rest());
                    if (id === 1 && !told) reason = mod.UTF8ToString(mod._pc_page_end_reason(code));
                } catch (e) {
                    reason = (reason ? reason + "; " : "") + "its end could not be read: " + (e.message || e);
                }
            }
            resolve({ code, machine, rest, reason, failed });
        };
        mod = {
            arguments: argv,
            pcRun: run,
            pcName: name,
            locateFile: path => moduleUrl(path),
            pcProgramId: id,
            pcScript: script,
            pcInheritedMachine: image,
            pcHasProgram: n => PROGRAMS.includes(n),
            pcRunChild: (n, args, at, size) => runChild(mod, n, args, at, size),
            pcPicture: (file, width, height, rgba) => {
                if (current(mod)) pc.shots[file] = { width, height, data: rgba };
            },
            pcFile: (file, bytes) => { if (current(mod)) pc.shots[file] = { bytes }; },
            pcScriptEnded: () => { if (current(mod)) pc.scriptDone = true; },
            pcSay: text => { if (current(mod)) say(text); },
            preRun: [m => {
                m.FS.mkdir("/dos");
                for (const [n, bytes] of pc.folder) m.FS.writeFile("/dos/" + n, bytes);
                m.FS.chdir("/dos");
                setThreads(m, name);
            }],
            onExit: code => settle(code),
            onAbort: what => settle(134, name + " stopped: " + what),
            print: text => console.log(name + ": " + text),
            printErr: text => console.warn(name + ": " + text),
        };
        Object.assign(mod, linkInputs(mod));  // the keys taken, for the page's address
        const told = (file, size, total) => {
            if (!current(mod)) return;
            say("loading " + file + ": " + Math.round(size / 1024) + " KB" +
                (total ? " of " + Math.round(total / 1024) + " KB" : ""));
        };
        (async () => {
            await ensureFilesFor(name, argv);
            progress = told;
            let loaded;
            try {
                loaded = await loadProgram(name);
            } finally {
                if (progress === told) progress = () => {};
            }
            const { factory, wasm } = loaded;
            if (!current(mod)) return;  // the page has started another run meanwhile
            say(notice);
            pc.stack.push(mod);
            mod.wasmBinary = wasm;
            checkExports(await factory(mod));
            instances.last = mod;
        })().catch(error => {
            if (current(mod)) settle(125, error.message || String(error), true);
            else console.warn(name + ", of a run the page has left: " + (error.message || error));
        });
    });
}

// A module built against another page_api.h is refused rather than half used.
function checkExports(mod) {
    const missing = EXPORTS.filter(n => typeof mod["_" + n] !== "function");
    if (missing.length) throw new Error("the module lacks " + missing.join(", "));
}

// The parent waits (suspended) while its child runs; the machine goes in and comes back.
// `args` is the child's list of arguments.
async function runChild(parent, name, args, at, size) {
    timing.childStartedAt = performance.now();
    const image = parent.HEAPU8.slice(at, at + size);
    const rest = parent.UTF8ToString(parent._pc_page_script_rest());
    const child = await startInstance(name, args, image, parent.pcProgramId + 1, rest,
                                      parent.pcRun);
    if (!current(parent)) return new Promise(() => {});  // left for another run: stays suspended
    if (pc.stack[pc.stack.length - 1] !== parent) pc.stack.pop();
    if (child.failed) say(child.reason);
    if (child.machine) parent.HEAPU8.set(child.machine, at);
    callWithStrings(parent, "_pc_page_script_resume", [child.rest]);
    return child.code;
}

// Starts a new run of `name`, leaving the programs of the run before for good.
export async function runFirst(name, argv, script, told = "") {
    for (const mod of pc.stack) mod.pcAbandoned = true;
    pc.stack = [];
    pc.program = name;
    const run = ++pc.runs;
    pc.ended = null;
    pc.scriptDone = !script;
    notice = told;
    say(notice);
    document.title = name + " \u2014 loading\u2026";
    emit("run", { name, argv, script });
    const result = await startInstance(name, argv, null, 1, script, run);
    if (run !== pc.runs) return;
    pc.stack = [];
    pc.ended = result.code;
    emit("ended", { name, code: result.code, reason: result.reason });
    const again = ["Run again", () => runFirst(name, argv, script)];
    if (result.failed) {
        clearPicture();
        document.title = name + " \u2014 not started";
        say(name + " could not start: " + result.reason, [again]);
        return;
    }
    say(name + " ended with exit code " + result.code + (result.reason ? " \u2014 " + result.reason : "."), [
        again,
        ["Choose another program", () => focusInMenu(document.getElementById("program"))],
    ]);
}

// A program that ends inside a resumed wait ends by an ExitStatus thrown through its promise.
window.addEventListener("unhandledrejection", e => {
    if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
});
