// The DOS folder every instance starts in (/dos): the topic files and sample meshes of the
// site, and the files a person adds or drops on the page.
import { runFirst } from "./page_instances.js";
import { focusPicture } from "./page_picture.js";
import { siteFilesFor } from "./page_programs.js";
import { pc } from "./page_state.js";
import { say } from "./page_status.js";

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
    for (const name of new Set([...siteFiles, ...pc.folder.keys()])) {
        const o = document.createElement("option");
        o.value = name;
        list.appendChild(o);
    }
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
    listFolder();
}

// Puts the site's files that `name` uses into the folder; throws with the file and the reason
// when one cannot be fetched.
export async function ensureFilesFor(name, argv) {
    const wanted = siteFilesFor(name, argv, siteFiles).filter(n => !pc.folder.has(n));
    await Promise.all(wanted.map(async n => {
        let r;
        try {
            r = await fetch(n);
        } catch (e) {
            throw new Error(n + " could not be fetched: " + (e.message || e));
        }
        if (!r.ok) throw new Error(n + " could not be fetched: " + r.status + " " + r.statusText);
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
document.addEventListener("dragover", e => e.preventDefault());
document.addEventListener("drop", e => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(e.dataTransfer.files);
    focusPicture();
});
