// The keyboard: keys pressed in the page go to the foreground program as the window takes
// them (what a key means is the module's: pc_page_key); a few are the page's own actions.
import { kPageKeyActionMask, kPageKeyHandled, PageAction } from "./page_api.js";
import { saveShot, toggleFullscreen, toggleRecording } from "./page_capture.js";
import { emit } from "./page_events.js";
import { callWithStrings } from "./page_instances.js";
import { focusInMenu } from "./page_phone.js";
import { canvas, focusPicture } from "./page_picture.js";
import { top } from "./page_state.js";

// Modifier bits of pc_page_key (the machine's kShift, kCtrl, kAlt).
export const SHIFT = 1, CTRL = 2, ALT = 4;

// Gives a key to the foreground program; returns pc_page_key's answer (0 without a program).
export function pressKey(code, key, mods, numLock, altGraph) {
    const mod = top();
    if (!mod || !mod._pc_page_key) return 0;
    emit("key", { mod });
    return callWithStrings(mod, "_pc_page_key", [code, key], mods, numLock ? 1 : 0, altGraph ? 1 : 0);
}

// One character typed as text (the key bar's field); false when the code page lacks it.
export function typeChar(ch) {
    const mod = top();
    if (mod) emit("key", { mod });
    return !!(mod && mod._pc_page_char && callWithStrings(mod, "_pc_page_char", [ch]));
}

// Does the page's action of pc_page_key's answer `answer`, if it has one.
export function doAction(answer) {
    const action = answer & kPageKeyActionMask;
    if (action === PageAction.screenshot) saveShot();
    if (action === PageAction.toggle_fullscreen) toggleFullscreen();
    if (action === PageAction.toggle_recording) toggleRecording();
    if (action === PageAction.leave_picture) focusInMenu(document.getElementById("program"));
}

// Keys go to the program while the picture has the keyboard (or nothing on the page has it);
// a control that has it keeps them, and a hint says how to give them back. The key bar's
// text field types into the program on its own.
const hint = document.getElementById("focus-hint");

function toProgram(target) {
    return !target || target === canvas || target === document.body || target === document.documentElement ||
        target === document;
}

// Not for a button a finger or the mouse pressed (it gives the keyboard back itself): the
// hint coming up would move what lies below it before the press ends, and the press, no
// longer over the button, would click nothing. A browser that cannot tell shows it.
function focusVisible(target) {
    try {
        return target.matches(":focus-visible");
    } catch (e) {
        return true;
    }
}

document.addEventListener("focusin", e => {
    hint.hidden = toProgram(e.target) || e.target.id === "text-key" || !focusVisible(e.target);
});
document.addEventListener("focusout", e => {
    if (!e.relatedTarget) hint.hidden = true;
});
hint.addEventListener("click", focusPicture);

// Keys pressed in the page: a key that was already held when the page got the keyboard (the
// Enter that opened it, a key held in another window) reaches it only as repeats; as in the
// window, those are not presses, and the key counts from its next press. Repeats of a key
// pressed here are presses, as a PC's keyboard repeats.
const pressed = new Set();
window.addEventListener("blur", () => pressed.clear());
document.addEventListener("keyup", e => pressed.delete(e.code));

document.addEventListener("keydown", e => {
    if (!toProgram(e.target)) {
        // Esc in a control gives the keyboard back to the picture.
        if (e.key === "Escape" && e.target.id !== "text-key") {
            e.preventDefault();
            focusPicture();
        }
        return;
    }
    if (!e.repeat) pressed.add(e.code);
    else if (!pressed.has(e.code)) return;
    const mods = (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0);
    const r = pressKey(e.code, e.key, mods, e.getModifierState("NumLock"), e.getModifierState("AltGraph"));
    if (r & kPageKeyHandled) e.preventDefault();
    doAction(r);
});
