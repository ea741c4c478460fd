// The page: runs the programs, each run in a fresh instance of its module, shows the machine
// in the canvas #screen at 1:1 and feeds it keys from the keyboard and the key bar.
//
//   ?run=PROGRAM (kalderon by default) &file=NAME (meshview's mesh, lektor's text)
//   &args=TEXT (the command line) &keys=SCRIPT (a key script, played as pcrun plays it)
//
// A program that runs another (tutormenu -> lektor) waits, suspended, while the child runs in
// an instance of its own; the page copies the machine into the child and back at its end.
// window.pc holds the state the tests look at.
"use strict";
(() => {
const PROGRAMS = ["kalderon", "meshview", "lektor", "tutormenu"];
const BLINK_MS = 267;  // the text cursor: 16 frames on, 16 off at 60 frames a second

const pc = {
    program: null,      // the first program of the run
    stack: [],          // instances running, the foreground one last
    folder: new Map(),  // the DOS folder: name -> bytes
    shots: {},          // the key script's shot: steps, by file name: {width, height, data}
                        // (RGBA) of a .png, {bytes} of a .json or .pgm
    ended: null,        // the exit code once the first program has ended
    scriptDone: false,  // the key script has run out (or there was none)
    frames: 0,          // pictures drawn into the canvas
    cursorOn: true,     // the blink phase of the picture in the canvas
    firstPictureMs: null,
    childPictureMs: null,  // from a program's start of a child to the child's first picture
    recording: null,
    downloads: [],      // files offered for download: {name, blob}
    askBeforeLeaving: true,  // while a person uses a running program
};
window.pc = pc;

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const status = document.getElementById("status");
const factories = new Map();
let latches = { shift: false, ctrl: false };
let shotCount = 0;
let childStartedAt = null;

function say(text, actions) {
    status.textContent = text;
    for (const [label, act] of actions || []) {
        const b = document.createElement("button");
        b.textContent = label;
        b.addEventListener("click", act);
        status.appendChild(b);
    }
}

function loadFactory(name) {
    if (!factories.has(name)) {
        factories.set(name, new Promise((resolve, reject) => {
            const script = document.createElement("script");
            script.src = name + ".js";
            script.onload = () => resolve(window["pc_program_" + name]);
            script.onerror = () => reject(new Error("cannot load " + name + ".js"));
            document.head.appendChild(script);
        }));
    }
    return factories.get(name);
}

// Calls an export with strings, passed as UTF-8 in the instance's memory.
function callWithStrings(mod, fn, strings, ...rest) {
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

function top() { return pc.stack.length ? pc.stack[pc.stack.length - 1] : null; }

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
            }],
            onExit: code => settle(code),
            onAbort: () => settle(134),
            print: text => console.log(name + ": " + text),
            printErr: text => console.warn(name + ": " + text),
        };
        pc.stack.push(mod);
        loadFactory(name).then(factory => factory(mod)).catch(error => {
            say(String(error));
            settle(125);
        });
    });
}

// The parent waits (suspended) while its child runs; the machine goes in and comes back.
async function runChild(parent, name, args, at, size) {
    childStartedAt = performance.now();
    const image = parent.HEAPU8.slice(at, at + size);
    const rest = parent.UTF8ToString(parent._pc_page_script_rest());
    const child = await startInstance(name, args, image, parent.pcProgramId + 1, rest);
    pc.stack.pop();
    if (child.machine) parent.HEAPU8.set(child.machine, at);
    callWithStrings(parent, "_pc_page_script_resume", [child.rest]);
    return child.code;
}

async function runFirst(name, argv, script, notice) {
    for (const mod of pc.stack) mod.pcAbandoned = true;
    pc.stack = [];
    pc.program = name;
    pc.ended = null;
    pc.scriptDone = !script;
    say(notice || "");
    const result = await startInstance(name, argv, null, 1, script);
    pc.stack = [];
    pc.ended = result.code;
    say(name + " ended with exit code " + result.code + ".", [
        ["Run again", () => runFirst(name, argv, script)],
        ["Choose another program", () => document.getElementById("program").focus()],
    ]);
}

// --- the picture ---

function drawFrom(mod, cursorOn) {
    if (!mod || mod.pcEnded || !mod.pcMachineAt || !mod._pc_page_frame) return false;
    if (!mod._pc_page_frame(cursorOn ? 1 : 0)) return false;
    const width = mod._pc_page_width(), height = mod._pc_page_height();
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
    }
    const pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, mod._pc_page_pixels(), width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    pc.cursorOn = cursorOn;
    pc.frames++;
    if (pc.firstPictureMs === null) pc.firstPictureMs = performance.now();
    if (childStartedAt !== null && mod.pcProgramId > 1) {
        pc.childPictureMs = performance.now() - childStartedAt;
        childStartedAt = null;
    }
    const title = mod.UTF8ToString(mod._pc_page_title());
    if (document.title !== title) document.title = title;
    if (pc.recording) pc.recording.add(mod);
    return true;
}

function animate(time) {
    drawFrom(top(), Math.floor(time / BLINK_MS) % 2 === 0);
    requestAnimationFrame(animate);
}

// 4:3 as large as the stage allows, in whole device pixels.
function layout() {
    const stage = document.getElementById("stage");
    const ratio = window.devicePixelRatio || 1;
    const room = { w: stage.clientWidth * ratio, h: stage.clientHeight * ratio };
    let w = Math.min(room.w, room.h * 4 / 3);
    // A whole-number enlargement of the picture's width when one fits nearly as well.
    const whole = Math.floor(w / canvas.width);
    if (whole >= 1 && whole * canvas.width >= w * 0.9) w = whole * canvas.width;
    w = Math.max(1, Math.floor(w));
    const h = Math.floor(w * 3 / 4);
    canvas.style.width = (w / ratio) + "px";
    canvas.style.height = (h / ratio) + "px";
}

// --- keys ---

function pressKey(code, key, mods, numLock, altGraph) {
    const mod = top();
    if (!mod || !mod._pc_page_key) return 0;
    return callWithStrings(mod, "_pc_page_key", [code, key], mods, numLock ? 1 : 0, altGraph ? 1 : 0);
}

function doAction(action) {
    if (action === 1) saveShot();
    if (action === 2) toggleFullscreen();
    if (action === 3) toggleRecording();
}

// Keys pressed in the page: a key that was already held when the page got the keyboard (the
// Enter that opened it, a key held in another window) reaches it only as repeats; as in the
// window, those are not presses, and the key counts from its next press. Repeats of a key
// pressed here are presses, as a PC's keyboard repeats.
const pressed = new Set();
window.addEventListener("blur", () => pressed.clear());
document.addEventListener("keyup", e => pressed.delete(e.code));

document.addEventListener("keydown", e => {
    if (e.target && (e.target.tagName === "INPUT" || e.target.tagName === "SELECT")) return;
    if (!e.repeat) pressed.add(e.code);
    else if (!pressed.has(e.code)) return;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const r = pressKey(e.code, e.key, mods, e.getModifierState("NumLock"), e.getModifierState("AltGraph"));
    if (r & 16) e.preventDefault();
    doAction(r & 15);
});

function keybarPress(button) {
    if (button.dataset.latch) {
        latches[button.dataset.latch] = !latches[button.dataset.latch];
        button.classList.toggle("on", latches[button.dataset.latch]);
        return;
    }
    let mods = (latches.shift ? 1 : 0) | (latches.ctrl ? 2 : 0);
    if (button.dataset.ctrl) mods = 2;
    doAction(pressKey(button.dataset.code, "", mods, false, false) & 15);
    latches = { shift: false, ctrl: false };
    document.querySelectorAll("#keybar .latch").forEach(b => b.classList.remove("on"));
}

document.querySelectorAll("#keybar button").forEach(b => {
    b.addEventListener("pointerdown", e => {
        e.preventDefault();
        keybarPress(b);
    });
    b.addEventListener("click", e => {
        // A click without a pointer (keyboard, assistive technology).
        if (e.detail === 0) keybarPress(b);
    });
});

const textKey = document.getElementById("text-key");
textKey.addEventListener("input", () => {
    const mod = top();
    for (const ch of textKey.value) if (mod && mod._pc_page_char) callWithStrings(mod, "_pc_page_char", [ch]);
    textKey.value = "";
});
textKey.addEventListener("keydown", e => {
    if (e.key === "Enter" || e.key === "Backspace" || e.key === "Escape") {
        e.preventDefault();
        pressKey(e.code === "NumpadEnter" ? "NumpadEnter" : e.key === "Escape" ? "Escape" : e.key, "", 0, false, false);
    }
});

// --- the DOS folder ---

function addFiles(files) {
    for (const file of files) {
        const name = file.name.replace(/[\/\\\x00-\x1f]/g, "_").slice(0, 64);
        if (!name || name === "." || name === "..") continue;
        file.arrayBuffer().then(buffer => {
            const bytes = new Uint8Array(buffer);
            pc.folder.set(name, bytes);
            for (const mod of pc.stack) {
                try { mod.FS.writeFile("/dos/" + name, bytes); } catch (e) { /* an instance that has ended */ }
            }
            listFolder();
            const program = /\.asc$/i.test(name) ? "meshview" : "lektor";
            say(name + " is in the DOS folder.", [["Show it in " + program, () => runFirst(program, [name], "")]]);
        });
    }
}

function listFolder() {
    const list = document.getElementById("dos-files");
    list.textContent = "";
    for (const name of pc.folder.keys()) {
        const o = document.createElement("option");
        o.value = name;
        list.appendChild(o);
    }
}

document.getElementById("file-input").addEventListener("change", e => addFiles(e.target.files));
document.addEventListener("dragover", e => e.preventDefault());
document.addEventListener("drop", e => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(e.dataTransfer.files);
});

// --- shots, recordings, full screen ---

function download(blob, name) {
    pc.downloads.push({ name, blob });
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// The screen as pcrun's --shot shows it: the cursor drawn.
function saveShot() {
    drawFrom(top(), true);
    canvas.toBlob(blob => download(blob, (pc.program || "pc") + "-" + (++shotCount) + ".png"), "image/png");
}

function toggleRecording() {
    if (!window.PcGifRecording) {
        say("recordings need pc_gif.js");
        return;
    }
    if (pc.recording) {
        const blob = pc.recording.finish();
        pc.recording = null;
        document.body.classList.remove("recording");
        if (blob) download(blob, (pc.program || "pc") + "-" + (++shotCount) + ".gif");
    } else {
        pc.recording = new window.PcGifRecording();
        document.body.classList.add("recording");
        const mod = top();
        if (mod && !mod.pcEnded && mod.pcMachineAt) {
            drawFrom(mod, pc.cursorOn);
            pc.recording.add(mod);
        }
    }
}

async function toggleFullscreen() {
    if (document.fullscreenElement) {
        await document.exitFullscreen();
        return;
    }
    await document.documentElement.requestFullscreen().catch(() => {});
    // In full screen the browser lets the page have Ctrl-W, Ctrl-T, Ctrl-N, Esc ...
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
}

document.getElementById("shot").addEventListener("click", saveShot);
document.getElementById("record").addEventListener("click", toggleRecording);
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
window.addEventListener("resize", layout);
// A program that ends inside a resumed wait ends by an ExitStatus thrown through its promise.
window.addEventListener("unhandledrejection", e => {
    if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
});
document.addEventListener("fullscreenchange", layout);
window.addEventListener("beforeunload", e => {
    // Ctrl-W is the browser's: a running program asks before the page goes.
    if (pc.askBeforeLeaving && pc.stack.length && pc.ended === null && pc.scriptDone) e.preventDefault();
});

document.getElementById("chooser").addEventListener("submit", e => {
    e.preventDefault();
    const params = new URLSearchParams();
    params.set("run", document.getElementById("program").value);
    const file = document.getElementById("file").value.trim();
    const args = document.getElementById("args").value.trim();
    if (file) params.set("file", file);
    if (args) params.set("args", args);
    history.replaceState(null, "", "?" + params.toString());
    startFromUrl();
});

function startFromUrl() {
    const params = new URLSearchParams(location.search);
    let name = params.get("run") || "kalderon";
    let notice = "";
    if (!PROGRAMS.includes(name)) {
        notice = "no program \"" + name + "\" (" + PROGRAMS.join(", ") + "); running kalderon";
        name = "kalderon";
    }
    const argv = [];
    if (params.get("file")) argv.push(params.get("file"));
    for (const word of (params.get("args") || "").split(/\s+/)) if (word) argv.push(word);
    document.getElementById("program").value = name;
    document.getElementById("file").value = params.get("file") || "";
    document.getElementById("args").value = params.get("args") || "";
    runFirst(name, argv, params.get("keys") || "", notice);
}

async function start() {
    loadFactory(new URLSearchParams(location.search).get("run") || "kalderon").catch(() => {});
    layout();
    requestAnimationFrame(animate);
    try {
        const names = await (await fetch("dos_files.json")).json();
        await Promise.all(names.map(async n => {
            const r = await fetch(n);
            if (r.ok) pc.folder.set(n, new Uint8Array(await r.arrayBuffer()));
        }));
    } catch (e) {
        say("the DOS folder's files could not be loaded: " + e);
    }
    listFolder();
    startFromUrl();
}

start();
})();
