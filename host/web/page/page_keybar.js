// The key bar, for a finger or a mouse: the PC's keys the browser's keyboard lacks or keeps
// (F1-F12, the cursor block, Esc, Tab, Break), an arrow cluster, and a text field that types
// into the program (meshview's prompt).
//
// A key held down repeats as a held PC key does at the keyboard's default typematic rate:
// the first repeat after 500 ms, then about 10 a second, until the finger lifts or leaves.
// Shift, Ctrl and Alt are latches: one tap holds the modifier for the next key (its repeats
// included), a second tap locks it until a third; the key shows which ("once", "locked").
import { ALT, CTRL, SHIFT, doAction, pressKey, typeChar } from "./page_keyboard.js";

export const REPEAT_DELAY_MS = 500;
export const REPEAT_EVERY_MS = 100;

const BITS = { shift: SHIFT, ctrl: CTRL, alt: ALT };
const NEXT = { off: "once", once: "locked", locked: "off" };
const latches = { shift: "off", ctrl: "off", alt: "off" };
const keybar = document.getElementById("keybar");

function showLatch(name) {
    const button = keybar.querySelector("[data-latch=" + name + "]");
    const state = latches[name];
    button.dataset.state = state;
    button.classList.toggle("on", state !== "off");
    button.setAttribute("aria-pressed", state === "off" ? "false" : "true");
    const word = name[0].toUpperCase() + name.slice(1);
    button.setAttribute("aria-label", state === "off" ? word : word + ", " + state);
}

// A tap on a latch: off, once, locked, off again.
function stepLatch(name) {
    latches[name] = NEXT[latches[name]];
    showLatch(name);
}

function modifiers() {
    let mods = 0;
    for (const name in latches) if (latches[name] !== "off") mods |= BITS[name];
    return mods;
}

// A key's press given to the program, with the latched modifiers (Break: Ctrl-Pause always).
function press(button) {
    const mods = button.dataset.ctrl ? CTRL : modifiers();
    doAction(pressKey(button.dataset.code, "", mods, false, false));
}

// After a key: the latches of one key let go, the locked ones stay.
function keyDone() {
    for (const name in latches) {
        if (latches[name] === "once") {
            latches[name] = "off";
            showLatch(name);
        }
    }
}

let held = null;  // {button, pointer, timer} of the key held down

function release() {
    if (held === null) return;
    clearTimeout(held.timer);
    held = null;
    keyDone();
}

function hold(button, pointer) {
    release();
    press(button);
    held = { button, pointer, timer: 0 };
    const repeat = () => {
        if (held === null || held.button !== button) return;
        press(button);
        held.timer = setTimeout(repeat, REPEAT_EVERY_MS);
    };
    held.timer = setTimeout(repeat, REPEAT_DELAY_MS);
}

for (const button of keybar.querySelectorAll("button")) {
    button.addEventListener("pointerdown", e => {
        e.preventDefault();  // the keyboard stays with the picture; no soft keyboard
        if (button.dataset.latch) {
            stepLatch(button.dataset.latch);
            return;
        }
        // The finger may slide a little: the key is held until it lifts.
        if (button.setPointerCapture) {
            try { button.setPointerCapture(e.pointerId); } catch (error) { /* a pointer already gone */ }
        }
        hold(button, e.pointerId);
    });
    const lift = e => { if (held !== null && held.button === button && held.pointer === e.pointerId) release(); };
    button.addEventListener("pointerup", lift);
    button.addEventListener("pointercancel", lift);
    button.addEventListener("lostpointercapture", lift);
    button.addEventListener("contextmenu", e => e.preventDefault());  // a long press is a held key
    button.addEventListener("click", e => {
        // A click without a pointer (keyboard, assistive technology): one press.
        if (e.detail !== 0) return;
        if (button.dataset.latch) {
            stepLatch(button.dataset.latch);
        } else {
            press(button);
            keyDone();
        }
    });
}
window.addEventListener("blur", release);
for (const name in latches) showLatch(name);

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
