// The key bar under the picture, for a mouse or a finger: keys with Shift and Ctrl latches,
// and a text field that types into the program (meshview's prompt).
import { CTRL, SHIFT, doAction, pressKey, typeChar } from "./page_keyboard.js";

let latches = { shift: false, ctrl: false };

function keybarPress(button) {
    if (button.dataset.latch) {
        latches[button.dataset.latch] = !latches[button.dataset.latch];
        button.classList.toggle("on", latches[button.dataset.latch]);
        return;
    }
    let mods = (latches.shift ? SHIFT : 0) | (latches.ctrl ? CTRL : 0);
    if (button.dataset.ctrl) mods = CTRL;
    doAction(pressKey(button.dataset.code, "", mods, false, false));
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
    for (const ch of textKey.value) typeChar(ch);
    textKey.value = "";
});
textKey.addEventListener("keydown", e => {
    if (e.key === "Enter" || e.key === "Backspace" || e.key === "Escape") {
        e.preventDefault();
        pressKey(e.code === "NumpadEnter" ? "NumpadEnter" : e.key === "Escape" ? "Escape" : e.key, "", 0, false, false);
    }
});
