// The page: runs the programs, each run in a fresh instance of its module, shows the machine
// in the canvas #screen and feeds it keys from the keyboard and the key bar.
//
// The modules, one concern each: page_instances (runs and their instances), page_picture (the
// canvas), page_keyboard and page_keybar (keys), page_phone (the layout on phones), page_folder (the DOS folder), page_capture
// (shots, recordings, full screen), page_address (the URL and the chooser), page_link (the
// address as a link to what is shown, Copy link, Back), page_text (the rows for screen
// readers and selection, and what a key brought), pc_offline
// (installing, the service worker, the build's version), page_api (the
// module's contract, made from host/web/page_api.h). They talk through page_events; a module
// of its own hooks in here with one import.
import { requestedProgram, startFromUrl } from "./page_address.js";
import "./page_capture.js";
import { loadFolder } from "./page_folder.js";
import { preload } from "./page_instances.js";
import "./page_keybar.js";
import "./page_phone.js";
import "./page_keyboard.js";
import { focusPicture, startPicture } from "./page_picture.js";
import "./page_sound.js";
import { pc } from "./page_state.js";
import "./page_text.js";
import "./pc_offline.js";

window.addEventListener("beforeunload", e => {
    // Ctrl-W is the browser's: a running program asks before the page goes.
    if (pc.askBeforeLeaving && pc.stack.length && pc.ended === null && pc.scriptDone) e.preventDefault();
});

if (requestedProgram()) preload(requestedProgram());
startPicture();
focusPicture();
await loadFolder();
startFromUrl();
