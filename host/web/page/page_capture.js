// Shots, recordings and full screen: the picture saved as a PNG or a GIF, or shown alone.
import { on } from "./page_events.js";
import { canvas, drawFrom, focusPicture } from "./page_picture.js";
import { pc, top } from "./page_state.js";
import { say } from "./page_status.js";

// Files are named as the window names them, <program>-NNN.png and .gif, the program the one
// in the foreground, NNN the next number of that program and kind, kept across visits.
const memory = new Map();  // the numbers, where the browser keeps no storage for the page

function nextName(kind) {
    const mod = top();
    const program = (mod && mod.pcName) || pc.program || "screen";
    const key = "pc.next." + program + "." + kind;
    let n;
    try {
        n = Number(localStorage.getItem(key)) || 1;
        localStorage.setItem(key, String(n + 1));
    } catch (e) {
        console.warn("the page cannot keep its numbers of shots: " + e);
        n = memory.get(key) || 1;
        memory.set(key, n + 1);
    }
    return program + "-" + String(n).padStart(3, "0") + "." + kind;
}

export function download(blob, name) {
    pc.downloads.push({ name, blob });
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    say(name + " saved (your browser's downloads).");
}

// The screen as pcrun's --shot shows it: the cursor drawn.
export function saveShot() {
    drawFrom(top(), true);
    const name = nextName("png");
    canvas.toBlob(blob => {
        if (blob) download(blob, name);
        else say("the screenshot could not be made");
    }, "image/png");
}

const recordButton = document.getElementById("record");

export function toggleRecording() {
    if (!window.PcGifRecording) {
        say("recordings need pc_gif.js, which did not load");
        return;
    }
    if (pc.recording) {
        const blob = pc.recording.finish();
        pc.recording = null;
        document.body.classList.remove("recording");
        recordButton.textContent = "Record";
        recordButton.setAttribute("aria-pressed", "false");
        if (blob) download(blob, nextName("gif"));
        else say("the recording has no picture");
    } else {
        pc.recording = new window.PcGifRecording();
        document.body.classList.add("recording");
        recordButton.textContent = "Stop";
        recordButton.setAttribute("aria-pressed", "true");
        const mod = top();
        if (mod && !mod.pcEnded && mod.pcMachineAt) {
            drawFrom(mod, pc.cursorOn);
            pc.recording.add(mod);
        }
        say("recording: Stop (or Ctrl-Shift-F5) ends it");
    }
}

// Full screen: the picture alone (the key bar too on touch screens, pc_page.css).
export async function toggleFullscreen() {
    if (document.fullscreenElement) {
        await document.exitFullscreen();
        return;
    }
    if (typeof document.documentElement.requestFullscreen !== "function") {
        say("this browser shows no page in full screen");  // a phone's, some of them
        return;
    }
    try {
        await document.documentElement.requestFullscreen();
    } catch (e) {
        say("the browser refused full screen: " + (e.message || e));
        return;
    }
    // In full screen the browser lets the page have Ctrl-W, Ctrl-T, Ctrl-N, Esc ...
    if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock().catch(e => console.warn("the keyboard stays the browser's: " + e));
    }
}

on("picture", ({ mod }) => {
    if (pc.recording) pc.recording.add(mod);
});

// The buttons leave the keyboard with the picture.
for (const [id, act] of [["shot", saveShot], ["record", toggleRecording], ["fullscreen", toggleFullscreen]]) {
    document.getElementById(id).addEventListener("click", () => {
        act();
        focusPicture();
    });
}
