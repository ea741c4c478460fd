// Shots, recordings and full screen: the picture saved as a PNG or a GIF, or shown alone.
import { on } from "./page_events.js";
import { canvas, drawFrom, focusPicture } from "./page_picture.js";
import { pc, top } from "./page_state.js";
import { say } from "./page_status.js";

let shotCount = 0;

export function download(blob, name) {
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
export function saveShot() {
    drawFrom(top(), true);
    canvas.toBlob(blob => download(blob, (pc.program || "pc") + "-" + (++shotCount) + ".png"), "image/png");
}

export function toggleRecording() {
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

export async function toggleFullscreen() {
    if (document.fullscreenElement) {
        await document.exitFullscreen();
        return;
    }
    await document.documentElement.requestFullscreen().catch(() => {});
    // In full screen the browser lets the page have Ctrl-W, Ctrl-T, Ctrl-N, Esc ...
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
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
