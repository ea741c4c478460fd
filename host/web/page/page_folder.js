// The DOS folder every instance starts in (/dos): the topic files and sample meshes of the
// site, and the files a person adds or drops on the page.
import { fetchOk, runFirst, withBytes } from "./page_instances.js";
import { focusPicture } from "./page_picture.js";
import { siteFilesFor } from "./page_programs.js";
import { instances, pc } from "./page_state.js";
import { say } from "./page_status.js";

// The person's own files, kept across visits in the browser's IndexedDB until removed.
const mine = new Set();
const DB_NAME = "pc-page", STORE = "files";

function openStore() {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

// One transaction on the store: `act(store)` gives a request; resolves with its result.
async function withStore(mode, act) {
    const db = await openStore();
    try {
        return await new Promise((resolve, reject) => {
            const t = db.transaction(STORE, mode);
            const request = act(t.objectStore(STORE));
            t.oncomplete = () => resolve(request.result);
            t.onerror = t.onabort = () => reject(t.error || request.error);
        });
    } finally {
        db.close();
    }
}

// The file made into what the programs read (CR LF, the code page; host/text_import.h), by
// the module of the instance started last; {bytes, told}.
function importFile(bytes) {
    const mod = instances.last;
    if (!mod || !mod._pc_page_import) return { bytes, told: "kept as it came (no program has started to convert it)" };
    return withBytes(mod, bytes, at => {
        const told = mod.UTF8ToString(mod._pc_page_import(at, bytes.length));
        const out = mod.HEAPU8.slice(mod._pc_page_import_bytes(), mod._pc_page_import_bytes() + mod._pc_page_import_size());
        return { bytes: out, told };
    });
}

// An instance whose /dos is there: one still starting makes it from pc.folder (preRun).
function hasFolder(mod) {
    return mod.FS && !mod.pcEnded && mod.FS.analyzePath("/dos").exists;
}

// Puts `bytes` under `name` into the folder and every running instance's /dos.
function putFile(name, bytes) {
    pc.folder.set(name, bytes);
    mine.add(name);
    for (const mod of pc.stack) {
        if (hasFolder(mod)) mod.FS.writeFile("/dos/" + name, bytes);
    }
}

function removeFile(name) {
    mine.delete(name);
    pc.folder.delete(name);
    for (const mod of pc.stack) {
        if (hasFolder(mod) && mod.FS.analyzePath("/dos/" + name).exists) mod.FS.unlink("/dos/" + name);
    }
    listFolder();
    withStore("readwrite", s => s.delete(name))
        .then(() => say(name + " is gone from the DOS folder."))
        .catch(e => say(name + " is gone for this visit, but the browser could not forget it: " + (e.message || e)));
}

function programFor(name) {
    return /\.asc$/i.test(name) ? "meshview" : "lektor";
}

// The name a file keeps in the folder: no folder separators or control characters, and at
// most NAME_MAX characters, a longer one shortened before its extension so that it keeps its
// kind (an .asc stays a mesh).
const NAME_MAX = 64;

function dosName(original) {
    const name = original.replace(/[\/\\\x00-\x1f]/g, "_");
    if (name.length <= NAME_MAX) return name;
    const dot = name.lastIndexOf(".");
    const extension = dot > 0 && name.length - dot <= 16 ? name.slice(dot) : "";
    return name.slice(0, NAME_MAX - extension.length) + extension;
}

async function addFiles(files) {
    const added = [], notes = [];
    for (const file of files) {
        const name = dosName(file.name);
        if (!name || name === "." || name === "..") {
            notes.push("\"" + file.name + "\" has no name a DOS program can open");
            continue;
        }
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (e) {
            notes.push(name + " could not be read: " + (e.message || e));
            continue;
        }
        const imported = importFile(bytes);
        putFile(name, imported.bytes);
        added.push(name);
        if (imported.told) notes.push(name + ": " + imported.told);
        try {
            await withStore("readwrite", s => s.put(imported.bytes, name));
        } catch (e) {
            notes.push(name + " is here for this visit only: the browser keeps no files for the page (" +
                       (e.message || e) + ")");
        }
    }
    listFolder();
    if (!added.length) {
        say(notes.join("; ") || "no file was added");
        return;
    }
    const what = added.length === 1 ? added[0] + " is" : added.length + " files are";
    say(what + " in the DOS folder" + (notes.length ? " (" + notes.join("; ") + ")." : "."),
        added.slice(0, 4).map(n => ["Show " + (added.length > 1 ? n + " " : "it ") + "in " + programFor(n),
                                    () => runFirst(programFor(n), [n], "")]));
}

// The person's files kept from earlier visits, into the folder before the first run.
async function loadKept() {
    try {
        const names = await withStore("readonly", s => s.getAllKeys());
        for (const name of names) {
            const bytes = await withStore("readonly", s => s.get(name));
            if (bytes instanceof Uint8Array) putFile(String(name), bytes);
        }
    } catch (e) {
        say("your files of earlier visits could not be read: " + (e.message || e));
    }
}

function listFolder() {
    const list = document.getElementById("dos-files");
    list.textContent = "";
    for (const name of new Set([...siteFiles, ...pc.folder.keys()])) {
        const o = document.createElement("option");
        o.value = name;
        list.appendChild(o);
    }
    const items = document.getElementById("folder-list");
    items.textContent = "";
    for (const name of [...new Set([...siteFiles, ...mine])].sort()) {
        const li = document.createElement("li");
        li.append(name + " ");
        if (mine.has(name)) {
            const b = document.createElement("button");
            b.type = "button";
            b.textContent = "Remove";
            b.setAttribute("aria-label", "Remove " + name);
            b.addEventListener("click", () => removeFile(name));
            li.append(b);
        } else {
            li.append("(sample)");
        }
        items.append(li);
    }
    document.getElementById("folder-count").textContent = String(siteFiles.length + [...mine].filter(n => !siteFiles.includes(n)).length);
}

// The site's files of the DOS folder (dos_files.json lists them), fetched when a program
// that uses them starts.
let siteFiles = [];

export async function loadFolder() {
    try {
        const r = await fetch("dos_files.json");
        if (!r.ok) throw new Error(r.status + " " + r.statusText);
        siteFiles = await r.json();
    } catch (e) {
        say("the list of the DOS folder's files (dos_files.json) could not be loaded: " + (e.message || e));
    }
    await loadKept();
    listFolder();
}

// Puts the site's files that `name` uses into the folder; throws with the file and the reason
// when one cannot be fetched.
export async function ensureFilesFor(name, argv) {
    const wanted = siteFilesFor(name, argv, siteFiles).filter(n => !pc.folder.has(n));
    await Promise.all(wanted.map(async n => {
        const r = await fetchOk(n);
        pc.folder.set(n, new Uint8Array(await r.arrayBuffer()));
    }));
    if (wanted.length) listFolder();
}

const fileInput = document.getElementById("file-input");
document.getElementById("add-file").addEventListener("click", () => fileInput.click());
fileInput.addEventListener("change", e => {
    addFiles(e.target.files);
    focusPicture();
});
// A highlight while files are dragged over the page.
let dragDepth = 0;
document.addEventListener("dragenter", () => {
    dragDepth++;
    document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => {
    if (--dragDepth <= 0) {
        dragDepth = 0;
        document.body.classList.remove("dragging");
    }
});
document.addEventListener("dragover", e => e.preventDefault());
document.addEventListener("drop", e => {
    e.preventDefault();
    dragDepth = 0;
    document.body.classList.remove("dragging");
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(e.dataTransfer.files);
    focusPicture();
});
