// The picture: the foreground instance's screen drawn into the canvas #screen at 1:1 (its
// pixels equal pcrun's shot of the same moment), and the canvas's size on the page.
import { emit } from "./page_events.js";
import { pc, timing, top } from "./page_state.js";

const BLINK_MS = 267;  // the text cursor: 16 frames on, 16 off at 60 frames a second

export const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });

// Draws the picture of `mod` when it has a new one; true when it did.
export function drawFrom(mod, cursorOn) {
    if (!mod || mod.pcEnded || !mod.pcMachineAt || !mod._pc_page_frame) return false;
    if (!mod._pc_page_frame(cursorOn ? 1 : 0)) return false;
    const width = mod._pc_page_width(), height = mod._pc_page_height();
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
    }
    let pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, mod._pc_page_pixels(), width * height * 4);
    // A module with threads keeps its memory shared, which a picture cannot be made from.
    if (!(mod.HEAPU8.buffer instanceof ArrayBuffer)) pixels = pixels.slice();
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    pc.cursorOn = cursorOn;
    pc.frames++;
    if (pc.firstPictureMs === null) pc.firstPictureMs = performance.now();
    if (timing.childStartedAt !== null && mod.pcProgramId > 1) {
        pc.childPictureMs = performance.now() - timing.childStartedAt;
        timing.childStartedAt = null;
    }
    const title = mod.UTF8ToString(mod._pc_page_title());
    if (document.title !== title) document.title = title;
    emit("picture", { mod });
    return true;
}

function animate(time) {
    drawFrom(top(), Math.floor(time / BLINK_MS) % 2 === 0);
    requestAnimationFrame(animate);
}

// 4:3 as large as the stage allows, in whole device pixels.
export function layout() {
    const stage = document.getElementById("stage");
    const ratio = window.devicePixelRatio || 1;
    const room = { w: stage.clientWidth * ratio, h: stage.clientHeight * ratio };
    let w = Math.min(room.w, room.h * 4 / 3);
    // A whole-number enlargement of the picture's width when one fits nearly as well.
    const whole = Math.floor(w / canvas.width);
    if (whole >= 1 && whole * canvas.width >= w * 0.9) w = whole * canvas.width;
    w = Math.max(1, Math.floor(w));
    const h = Math.floor(w * 3 / 4);
    canvas.style.width = (w / ratio) + "px";
    canvas.style.height = (h / ratio) + "px";
}

export function startPicture() {
    layout();
    requestAnimationFrame(animate);
    window.addEventListener("resize", layout);
    document.addEventListener("fullscreenchange", layout);
}
