// The address: what to run, from the page's URL and its chooser form.
//
//   ?run=PROGRAM (kalderon by default; any case) &file=NAME (meshview's mesh, lektor's text)
//   &args=TEXT (the command line) &keys=SCRIPT (a key script, played as pcrun plays it)
//   &pace=MS (a tour: MS ms before each key of the script a program waits for)
//   &threads=N (kalderon's threads where the page is cross-origin isolated: page_threads.js)
import { runFirst } from "./page_instances.js";
import { focusPicture, scaleNotice } from "./page_picture.js";
import { PROGRAMS } from "./page_programs.js";
import { say } from "./page_status.js";

// The page's own choices (how the picture is shown, kalderon's threads), read once when the
// page loaded: every address the page writes keeps them, so a reload or a link shows the same.
const loaded = new URLSearchParams(location.search);

export function keepChoices(params) {
    for (const name of ["scale", "threads"]) if (loaded.get(name)) params.set(name, loaded.get(name));
}

// The program an address names, as the page runs it (names in any case).
export function addressProgram(params) {
    return (params.get("run") || "kalderon").toLowerCase();
}

// The program the address asks for, or null when the page has no such program.
export function requestedProgram() {
    const name = addressProgram(new URLSearchParams(location.search));
    return PROGRAMS.includes(name) ? name : null;
}

// The command line an address gives: its file, then the words of its arguments.
export function addressArgv(params) {
    const argv = [];
    if (params.get("file")) argv.push(params.get("file"));
    for (const word of (params.get("args") || "").split(/\s+/)) if (word) argv.push(word);
    return argv;
}

export function startFromUrl() {
    const params = new URLSearchParams(location.search);
    const name = requestedProgram();
    if (name === null) {
        // Nothing is fetched for a name the page does not have.
        document.title = "PC \u2014 no such program";
        say("no program \"" + params.get("run") + "\"; the page has " + PROGRAMS.join(", ") + ":",
            PROGRAMS.map(p => [p, () => {
                const q = new URLSearchParams({ run: p });
                history.replaceState(null, "", "?" + q.toString());
                startFromUrl();
            }]));
        return;
    }
    const argv = addressArgv(params);
    document.getElementById("program").value = name;
    document.getElementById("file").value = params.get("file") || "";
    document.getElementById("args").value = params.get("args") || "";
    runFirst(name, argv, params.get("keys") || "", scaleNotice);
}

document.getElementById("chooser").addEventListener("submit", e => {
    e.preventDefault();
    const params = new URLSearchParams();
    params.set("run", document.getElementById("program").value);
    const file = document.getElementById("file").value.trim();
    const args = document.getElementById("args").value.trim();
    if (file) params.set("file", file);
    if (args) params.set("args", args);
    keepChoices(params);
    history.pushState(null, "", "?" + params.toString());  // Back returns to the run before
    startFromUrl();
    focusPicture();
});

// A program chosen from the list: the keyboard goes back to the picture (Run starts it).
document.getElementById("program").addEventListener("change", focusPicture);

// The introduction's links start their program here, without loading the page again; each
// is a new history entry, as the link would be, so Back returns to the run before (a link to
// the address shown replaces it, as a browser does).
for (const a of document.querySelectorAll("#intro nav a")) {
    a.addEventListener("click", e => {
        e.preventDefault();
        if (a.href === location.href) history.replaceState(null, "", a.getAttribute("href"));
        else history.pushState(null, "", a.getAttribute("href"));
        startFromUrl();
        focusPicture();
    });
}
