// The picture: the foreground instance's screen drawn into the canvas #screen at 1:1 (its
// pixels equal pcrun's shot of the same moment), and shown on the page by the window's rule
// in the canvas #view beneath it, in device pixels.
//
// #screen is the picture's element on the page (its box, the keyboard's target, its name);
// it is transparent and #view, of the same box, shows the picture scaled:
//   sharp (the default)  every pixel repeated a whole number of times (the scale rounded
//                        up), then one smooth step down to the exact size
//   integer              whole multiples only (the window's PC_SCALE=integer place)
//   smooth               one smooth step from 1:1
// A picture shown smaller than 1:1 is halved smoothly (each step the average of two
// pixels) until within twice the size, then takes the one smooth step: every row and
// column of the picture counts, none is dropped. ?scale= chooses, as PC_SCALE does.
import { emit } from "./page_events.js";
import { pc, timing, top } from "./page_state.js";

const BLINK_MS = 267;  // the text cursor: 16 frames on, 16 off at 60 frames a second

export const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const view = document.getElementById("view");
const viewContext = view.getContext("2d", { alpha: false });

const SCALES = ["sharp", "integer", "smooth"];
const asked = new URLSearchParams(location.search).get("scale");
export const scale = SCALES.includes(asked) ? asked : "sharp";
// What the page says of a ?scale= it does not know.
export const scaleNotice = asked !== null && asked !== scale
    ? "?scale=" + asked + " is not one of " + SCALES.join(", ") + "; the picture is shown sharp" : "";

let shown = null;  // the instance whose picture is in the canvas

// Draws the picture of `mod` when it has a new one; true when it did.
export function drawFrom(mod, cursorOn) {
    if (!mod || mod.pcEnded || !mod.pcMachineAt || !mod._pc_page_frame) return false;
    if (!mod._pc_page_frame(cursorOn ? 1 : 0)) return false;
    shown = mod;
    const width = mod._pc_page_width(), height = mod._pc_page_height();
    const resized = canvas.width !== width || canvas.height !== height;
    if (resized) {
        canvas.width = width;
        canvas.height = height;
    }
    let pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, mod._pc_page_pixels(), width * height * 4);
    // A module with threads keeps its memory shared, which a picture cannot be made from.
    if (!(mod.HEAPU8.buffer instanceof ArrayBuffer)) pixels = pixels.slice();
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    if (resized) layout();
    else showScaled();
    pc.cursorOn = cursorOn;
    pc.frames++;
    if (pc.firstPictureMs === null) pc.firstPictureMs = performance.now();
    if (timing.childStartedAt !== null && mod.pcProgramId > 1) {
        pc.childPictureMs = performance.now() - timing.childStartedAt;
        timing.childStartedAt = null;
    }
    const title = mod.UTF8ToString(mod._pc_page_title());
    if (document.title !== title) document.title = title;
    if (canvas.getAttribute("aria-label") !== title) canvas.setAttribute("aria-label", title);
    emit("picture", { mod });
    return true;
}

// Gives the keyboard to the picture (after a control of the page was used).
export function focusPicture() {
    canvas.focus({ preventScroll: true });
}

// A black picture: nothing of a program before stays when a run could not start.
export function clearPicture() {
    context.fillStyle = "#000";
    context.fillRect(0, 0, canvas.width, canvas.height);
    showScaled();
}

function animate(time) {
    drawFrom(top(), Math.floor(time / BLINK_MS) % 2 === 0);
    requestAnimationFrame(animate);
}

// A canvas for the steps between the picture and #view.
function stepCanvas(width, height, smooth) {
    const c = new OffscreenCanvas(width, height);
    const x = c.getContext("2d", { alpha: false });
    x.imageSmoothingEnabled = smooth;
    x.imageSmoothingQuality = "low";  // bilinear: each step mixes neighbours only
    return { c, x };
}

let steps = [];  // the canvases the picture goes through, kept while the sizes stay

// Draws #screen into #view, whose size is the picture's place in device pixels.
function showScaled() {
    const w = canvas.width, h = canvas.height, W = view.width, H = view.height;
    if (!W || !H) return;
    let source = canvas, sw = w, sh = h, at = 0;
    const next = (width, height, smooth) => {
        let s = steps[at];
        if (!s || s.c.width !== width || s.c.height !== height || s.x.imageSmoothingEnabled !== smooth) {
            s = steps[at] = stepCanvas(width, height, smooth);
        }
        at++;
        s.x.drawImage(source, 0, 0, sw, sh, 0, 0, width, height);
        source = s.c;
        sw = width;
        sh = height;
    };
    if (scale !== "smooth") {
        // Each pixel repeated: integer's whole multiples, or sharp's scale rounded up.
        const kx = Math.max(1, Math.ceil(W / w)), ky = Math.max(1, Math.ceil(H / h));
        if (kx > 1 || ky > 1) next(w * kx, h * ky, false);
    }
    while (sw >= 2 * W || sh >= 2 * H) {
        next(sw >= 2 * W ? Math.ceil(sw / 2) : sw, sh >= 2 * H ? Math.ceil(sh / 2) : sh, true);
    }
    steps.length = at;
    viewContext.imageSmoothingEnabled = sw !== W || sh !== H;
    viewContext.imageSmoothingQuality = "low";
    viewContext.drawImage(source, 0, 0, sw, sh, 0, 0, W, H);
}

// The picture's place in the stage by the window's rule (the module's pc_page_layout), in
// device pixels; #screen and #view take it, #view with a pixel of its own for each.
export function layout() {
    const stage = document.getElementById("stage");
    const ratio = window.devicePixelRatio || 1;
    const roomW = Math.floor(stage.clientWidth * ratio), roomH = Math.floor(stage.clientHeight * ratio);
    let w = 0, h = 0;
    if (shown && shown._pc_page_layout && roomW > 0 && roomH > 0) {
        const at = shown._pc_page_layout(canvas.width, canvas.height, roomW, roomH, scale === "integer" ? 1 : 0);
        const rect = new Int32Array(shown.HEAPU8.buffer, at, 4);
        w = rect[2];
        h = rect[3];
    } else {
        // Before the first picture: the largest 4:3 area.
        w = Math.max(1, Math.min(roomW, Math.floor(roomH * 4 / 3)));
        h = Math.max(1, Math.round(w * 3 / 4));
    }
    canvas.style.width = view.style.width = (w / ratio) + "px";
    canvas.style.height = view.style.height = (h / ratio) + "px";
    if (view.width !== w || view.height !== h) {
        view.width = w;
        view.height = h;
    }
    showScaled();
}

export function startPicture() {
    layout();
    requestAnimationFrame(animate);
    // A window's resize is laid out by page_phone.js's fitViewport; the room the page around
    // the picture leaves it changes too (the focus hint, a status of several lines, a bar
    // above the page), and the picture is laid out again so that none of it is cut off.
    new ResizeObserver(layout).observe(document.getElementById("stage"));
    document.addEventListener("fullscreenchange", layout);
    // A change of the device pixel ratio (zoom, another screen) changes the device pixels.
    const watchRatio = () => {
        matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)")
            .addEventListener("change", () => { layout(); watchRatio(); }, { once: true });
    };
    watchRatio();
}
