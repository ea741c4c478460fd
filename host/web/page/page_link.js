// The address is a link to what you see: as a program runs, the page's address holds run,
// file, args and, in keys, every key the programs took since the start, as the key script
// that gives each again where it was taken (the module tells the page of them, see
// page_front_end.cpp). Opened here or given to pcrun, it shows the same screen.
//
// A new run (the chooser, "Show it in ...", the program list) is a new history entry, so Back
// returns to the program before; a changed address of the same run replaces its entry.
// "Copy link" copies the address with a pace (&pace=MS), so a shared tour can be watched.
//
// A long session: the address holds the whole script up to LIMIT characters, enough for
// tens of thousands of keys. Past it the link would no longer replay what is shown, so the
// address keeps the last link that did and the status says from which key on it stopped.
import { on } from "./page_events.js";
import { addressArgv, addressProgram, keepChoices, startFromUrl } from "./page_address.js";
import { current, pc } from "./page_state.js";
import { say } from "./page_status.js";

const LIMIT = 100000;       // characters of the key script in an address
const COPY_PACE_MS = 400;   // the pace of a copied link
const UPDATE_MS = 250;      // the address is rewritten at most this often

const link = {
    name: null,      // the run's program, file and arguments
    file: "",
    args: "",
    pace: 0,         // the tour's pace, from the address the run started from
    script: "",      // the keys taken so far, as key-script steps
    taken: 0,        // how many keys that is
    broken: null,    // why the address no longer follows, or null
};
pc.link = link;

// The address of this run with `script` (and `pace` when set).
function address(script, pace) {
    const params = new URLSearchParams();
    params.set("run", link.name);
    if (link.file) params.set("file", link.file);
    if (link.args) params.set("args", link.args);
    if (script) params.set("keys", script);
    if (pace > 0) params.set("pace", String(pace));
    keepChoices(params);
    // Blanks as %20 and colons as they are, so the script reads as it is written.
    return location.pathname + "?" + params.toString().replace(/\+/g, "%20").replace(/%3A/gi, ":");
}

export function currentLink(pace) {
    // A page that runs nothing (a name it does not have) is its address as it is.
    if (link.name === null) return location.href;
    return new URL(address(link.script, pace), location.href).href;
}

let pending = null;
function follow() {
    if (pending !== null) return;
    pending = setTimeout(() => {
        pending = null;
        history.replaceState(history.state, "", address(link.script, 0));
    }, UPDATE_MS);
}

// The address gives this run: its program and command line, in whatever form it writes them
// (the file among the arguments, blanks between them).
function sameRun(params) {
    const argv = addressArgv(params);
    const mine = (link.file ? [link.file] : []).concat(link.args ? link.args.split(" ") : []);
    return addressProgram(params) === link.name && argv.length === mine.length && argv.every((a, i) => a === mine[i]);
}

on("run", ({ name, argv, script }) => {
    const params = new URLSearchParams(location.search);
    link.name = name;
    // meshview and lektor take their file first; the chooser's file field is argv[0].
    const takesFile = (name === "meshview" || name === "lektor") && argv.length > 0;
    const fromAddress = addressProgram(params) === name;
    if (fromAddress && params.get("file") !== null && argv[0] === params.get("file")) {
        link.file = argv[0];
        link.args = argv.slice(1).join(" ");
    } else {
        link.file = takesFile ? argv[0] : "";
        link.args = (takesFile ? argv.slice(1) : argv).join(" ");
    }
    link.pace = fromAddress ? Number.parseInt(params.get("pace") || "0", 10) || 0 : 0;
    link.script = "";
    link.taken = 0;
    link.broken = null;
    if (sameRun(params)) history.replaceState(history.state, "", address(script, link.pace));
    else history.pushState(null, "", address("", 0));
});

// What the instances of the current run ask and tell (Module.pcKeysKnown, .pcKeysTaken, .pcPace).
export function linkInputs(mod) {
    const mine = () => current(mod);
    return {
        pcKeysKnown: () => (mine() ? link.taken : 0xFFFFFFFF),
        pcKeysTaken: (steps, total, lost) => {
            if (!mine() || link.broken) return;
            if (lost) {
                link.broken = "keys " + (link.taken + 1) + " to " + total + " could not be written as a link";
            } else if (link.script.length + steps.length + 1 > LIMIT) {
                link.broken = "the session is longer than a link holds (" + LIMIT + " characters of keys)";
            } else {
                link.script += (link.script && steps ? " " : "") + steps;
                link.taken = total;
                follow();
                return;
            }
            say("The address keeps the first " + link.taken + " keys: " + link.broken + ".");
        },
        pcPace: link.pace,
    };
}

// Copy link: the clipboard where the browser allows it, else the link shown selected.
async function copyLink() {
    const text = currentLink(COPY_PACE_MS);
    try {
        await navigator.clipboard.writeText(text);
        say(link.broken
            ? "The link is copied: it replays the first " + link.taken + " keys (" + link.broken + ")."
            : "The link is copied: it replays this screen at a pace of " + COPY_PACE_MS + " ms a key.");
    } catch (error) {
        say("Copy this link:");
        const field = document.createElement("input");
        field.id = "link-text";
        field.readOnly = true;
        field.value = text;
        field.size = 40;
        document.getElementById("status").appendChild(field);
        field.focus();
        field.select();
    }
}

document.getElementById("copy-link").addEventListener("click", copyLink);
window.addEventListener("popstate", () => startFromUrl());
