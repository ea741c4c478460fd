// The address: what to run, from the page's URL and its chooser form.
//
//   ?run=PROGRAM (kalderon by default) &file=NAME (meshview's mesh, lektor's text)
//   &args=TEXT (the command line) &keys=SCRIPT (a key script, played as pcrun plays it)
//   &pace=MS (a tour: MS ms before each key of the script a program waits for)
//   &threads=N (kalderon's threads where the page is cross-origin isolated: page_threads.js)
import { runFirst } from "./page_instances.js";
import { PROGRAMS } from "./page_programs.js";

// The program the address asks for (before checking that the page has it).
export function requestedProgram() {
    return new URLSearchParams(location.search).get("run") || "kalderon";
}

export function startFromUrl() {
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

document.getElementById("chooser").addEventListener("submit", e => {
    e.preventDefault();
    const params = new URLSearchParams();
    params.set("run", document.getElementById("program").value);
    const file = document.getElementById("file").value.trim();
    const args = document.getElementById("args").value.trim();
    if (file) params.set("file", file);
    if (args) params.set("args", args);
    const threads = new URLSearchParams(location.search).get("threads");
    if (threads) params.set("threads", threads);  // read once, when the page loaded
    history.pushState(null, "", "?" + params.toString());  // Back returns to the run before
    startFromUrl();
});
