// The DOS folder every instance starts in (/dos): the topic files and sample meshes of the
// site, and the files a person adds or drops on the page.
import { runFirst } from "./page_instances.js";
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
    for (const name of pc.folder.keys()) {
        const o = document.createElement("option");
        o.value = name;
        list.appendChild(o);
    }
}

// Fetches the site's files of the DOS folder (dos_files.json lists them).
export async function loadFolder() {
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
}

document.getElementById("file-input").addEventListener("change", e => addFiles(e.target.files));
document.addEventListener("dragover", e => e.preventDefault());
document.addEventListener("drop", e => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(e.dataTransfer.files);
});
