// Instances: each run of a program is a fresh instance of its module. A program that runs
// another (tutormenu -> lektor) waits, suspended, while the child runs in an instance of its
// own; the machine is copied into the child and back at its end.
import { EXPORTS } from "./page_api.js";
import { emit } from "./page_events.js";
import { linkInputs } from "./page_link.js";
import { drawFrom } from "./page_picture.js";
import { moduleUrl } from "./pc_offline.js";
import { PROGRAMS } from "./page_programs.js";
import { pc, timing } from "./page_state.js";
import { say } from "./page_status.js";
import { moduleOf, setThreads } from "./page_threads.js";

const factories = new Map();

function loadFactory(program) {
    const name = moduleOf(program);
    if (!factories.has(name)) {
        factories.set(name, new Promise((resolve, reject) => {
            const script = document.createElement("script");
            script.src = moduleUrl(name + ".js");  // this build's, with its .wasm below
            script.onload = () => resolve(window["pc_program_" + name]);
            script.onerror = () => reject(new Error("cannot load " + name + ".js"));
            document.head.appendChild(script);
        }));
    }
    return factories.get(name);
}

// Starts fetching a program's module before it is needed.
export function preload(name) {
    loadFactory(name).catch(() => {});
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

// Runs one program in a fresh instance; resolves with its exit code and its machine at the end.
function startInstance(name, argv, image, id, script) {
    return new Promise(resolve => {
        let mod = null;
        let settled = false;
        const settle = code => {
            if (settled) return;
            settled = true;
            drawFrom(mod, true);
            mod.pcEnded = true;
            const at = mod.pcMachineAt;
            const machine = at ? mod.HEAPU8.slice(at, at + mod.pcMachineSize) : null;
            let rest = "";
            try { if (mod._pc_page_script_rest) rest = mod.UTF8ToString(mod._pc_page_script_rest()); } catch (e) { rest = ""; }
            resolve({ code, machine, rest });
        };
        mod = {
            arguments: argv,
            locateFile: path => moduleUrl(path),
            pcProgramId: id,
            pcScript: script,
            pcInheritedMachine: image,
            pcHasProgram: n => PROGRAMS.includes(n),
            pcRunChild: (n, args, at, size) => runChild(mod, n, args, at, size),
            pcPicture: (file, width, height, rgba) => { pc.shots[file] = { width, height, data: rgba }; },
            pcFile: (file, bytes) => { pc.shots[file] = { bytes }; },
            pcScriptEnded: () => { pc.scriptDone = true; },
            pcSay: text => say(text),
            preRun: [m => {
                m.FS.mkdir("/dos");
                for (const [n, bytes] of pc.folder) m.FS.writeFile("/dos/" + n, bytes);
                m.FS.chdir("/dos");
                setThreads(m, name);
            }],
            onExit: code => settle(code),
            onAbort: () => settle(134),
            print: text => console.log(name + ": " + text),
            printErr: text => console.warn(name + ": " + text),
        };
        Object.assign(mod, linkInputs(mod));  // the keys taken, for the page's address
        pc.stack.push(mod);
        loadFactory(name).then(factory => factory(mod)).then(checkExports).catch(error => {
            say(String(error));
            settle(125);
        });
    });
}

// A module built against another page_api.h is refused rather than half used.
function checkExports(mod) {
    const missing = EXPORTS.filter(n => typeof mod["_" + n] !== "function");
    if (missing.length) throw new Error("the module lacks " + missing.join(", "));
}

// The parent waits (suspended) while its child runs; the machine goes in and comes back.
async function runChild(parent, name, args, at, size) {
    timing.childStartedAt = performance.now();
    const image = parent.HEAPU8.slice(at, at + size);
    const rest = parent.UTF8ToString(parent._pc_page_script_rest());
    const child = await startInstance(name, args, image, parent.pcProgramId + 1, rest);
    pc.stack.pop();
    if (child.machine) parent.HEAPU8.set(child.machine, at);
    callWithStrings(parent, "_pc_page_script_resume", [child.rest]);
    return child.code;
}

// Starts a new run of `name`, leaving the programs of the run before for good.
export async function runFirst(name, argv, script, notice) {
    for (const mod of pc.stack) mod.pcAbandoned = true;
    pc.stack = [];
    pc.program = name;
    pc.runs++;
    pc.ended = null;
    pc.scriptDone = !script;
    say(notice || "");
    emit("run", { name, argv, script });
    const result = await startInstance(name, argv, null, 1, script);
    pc.stack = [];
    pc.ended = result.code;
    emit("ended", { name, code: result.code });
    say(name + " ended with exit code " + result.code + ".", [
        ["Run again", () => runFirst(name, argv, script)],
        ["Choose another program", () => document.getElementById("program").focus()],
    ]);
}

// A program that ends inside a resumed wait ends by an ExitStatus thrown through its promise.
window.addEventListener("unhandledrejection", e => {
    if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
});
