// The text layer: while a text mode shows, its 25 rows as text over the canvas, where a
// screen reader reads them and a mouse or a finger selects them; and a live region that tells,
// shortly after a key, what the key brought to the screen.
//
// The rows are transparent text one cell high, in the layer's monospace font, each character
// spaced to the width of a cell, so a selection lies over the glyphs it selects. A row is
// rewritten only when its text changed; an empty row is a line break. In graphics modes the
// layer is hidden, out of the accessibility tree too. Ctrl-C copies a selection of it (as
// plain text); without a selection Ctrl-C stays the program's key. What the rows hold and
// what a key brought are the module's (pc_page_text_rows, pc_page_news), as natively.
//
// The canvas, which has the keyboard, is a textbox to assistive technology: screen readers
// switch to their focus (forms) mode on a textbox by themselves and pass every key to it, the
// way terminals in the browser get their keys; role=application would do the same but takes
// browse mode away from everything inside it, a trap users of screen readers keep reporting.
import { kPageCellBytes } from "./page_api.js";
import { on } from "./page_events.js";
import { withBytes } from "./page_instances.js";
import { canvas, drawFrom } from "./page_picture.js";
import { pc, top } from "./page_state.js";

const ROWS = 25, COLUMNS = 80;
// DejaVu Sans Mono has every character of the code page at one width; the others are what
// systems without it have, most of them as complete for these characters.
export const LAYER_FONT = '"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", Menlo, Consolas, monospace';
const SETTLE_MS = 200;     // a screen is told once it stood still this long after a key
const GIVE_UP_MS = 2000;   // a key that brought nothing is forgotten after this long
const NEWS_KEPT = 50;      // announcements kept in pc.announcements for a look

const style = document.createElement("style");
style.textContent = `
#stage { position: relative; }
#text-layer { position: absolute; margin: 0; padding: 0; color: transparent; white-space: pre;
  font-family: ${LAYER_FONT}; font-kerning: none; font-variant-ligatures: none;
  user-select: text; -webkit-user-select: text; cursor: text; overflow: hidden; }
#text-layer[hidden] { display: none; }
#text-layer > div { margin: 0; padding: 0; overflow: visible; }
#text-layer ::selection { color: transparent; background: rgba(120, 170, 255, 0.45); }
.visually-hidden { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0;
  overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; border: 0; }
`;
document.head.appendChild(style);

const layer = document.createElement("div");
layer.id = "text-layer";
layer.setAttribute("role", "region");
layer.setAttribute("aria-label", "Text of the screen");
layer.hidden = true;
const rowElements = [];
const rowTexts = [];
for (let i = 0; i < ROWS; i++) {
    const row = document.createElement("div");
    row.appendChild(document.createElement("br"));
    layer.appendChild(row);
    rowElements.push(row);
    rowTexts.push("");
}
canvas.insertAdjacentElement("afterend", layer);

const news = document.createElement("div");
news.id = "news";
news.className = "visually-hidden";
news.setAttribute("aria-live", "polite");
document.body.appendChild(news);
pc.announcements = [];
pc.textLayerWork = { ms: 0, calls: 0 };  // time spent on rows and news, pictures seen

canvas.setAttribute("role", "textbox");
canvas.setAttribute("aria-multiline", "true");

// --- the rows over the canvas ---

const measure = document.createElement("canvas").getContext("2d");

// Puts the layer over the canvas, one row a cell high, each character a cell wide.
function place() {
    if (layer.hidden) return;
    const box = canvas.getBoundingClientRect();
    const parent = layer.offsetParent ? layer.offsetParent.getBoundingClientRect() : { left: 0, top: 0 };
    const width = box.width, height = box.height;
    if (!width || !height) return;
    const cellWidth = width / COLUMNS, cellHeight = height / ROWS;
    const size = cellHeight * 0.8;
    measure.font = `${size}px ${LAYER_FONT}`;
    const advance = measure.measureText("M".repeat(COLUMNS)).width / COLUMNS;
    Object.assign(layer.style, {
        left: (box.left - parent.left - (layer.offsetParent ? layer.offsetParent.clientLeft : 0)) + "px",
        top: (box.top - parent.top - (layer.offsetParent ? layer.offsetParent.clientTop : 0)) + "px",
        width: width + "px", height: height + "px",
        fontSize: size + "px", lineHeight: cellHeight + "px",
        letterSpacing: (cellWidth - advance) + "px",
    });
    for (const row of rowElements) row.style.height = cellHeight + "px";
}

function showRows(mod) {
    const started = performance.now();
    try {
        updateRows(mod);
    } finally {
        pc.textLayerWork.ms += performance.now() - started;
        pc.textLayerWork.calls++;
    }
}

function updateRows(mod) {
    const text = mod._pc_page_text_mode && mod._pc_page_text_mode();
    if (!text) {
        if (!layer.hidden) layer.hidden = true;
        return;
    }
    const rows = mod.UTF8ToString(mod._pc_page_text_rows()).split("\n");
    for (let i = 0; i < ROWS; i++) {
        const t = rows[i] || "";
        if (t === rowTexts[i]) continue;
        rowTexts[i] = t;
        if (t) rowElements[i].textContent = t;
        else rowElements[i].replaceChildren(document.createElement("br"));
        changedAt = performance.now();
    }
    if (layer.hidden) {
        layer.hidden = false;
        place();
    }
}

on("picture", ({ mod }) => {
    if (mod !== top() || !mod._pc_page_text_rows) return;
    showRows(mod);
});
// The canvas moves with the stage around it too (a header that folds, a key bar beside it).
const resized = new ResizeObserver(place);
resized.observe(canvas);
if (canvas.parentElement) resized.observe(canvas.parentElement);
window.addEventListener("resize", place);

// A click that selects nothing gives the keyboard back to the picture.
layer.addEventListener("pointerup", () => {
    if (getSelection().isCollapsed) canvas.focus({ preventScroll: true });
});

function selectionInLayer() {
    const s = getSelection();
    return !s.isCollapsed && layer.contains(s.anchorNode) && layer.contains(s.focusNode) && s.toString() !== "";
}

// Ctrl-C with a selection of the layer copies it, ahead of the keyboard's listener; without
// one it goes on to the program.
window.addEventListener("keydown", e => {
    if (e.code === "KeyC" && e.ctrlKey && !e.altKey && !e.metaKey && selectionInLayer()) {
        e.stopImmediatePropagation();
    }
}, true);

// As plain text: the rows' transparent colour must not come along into a rich editor.
document.addEventListener("copy", e => {
    if (!selectionInLayer() || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", getSelection().toString());
    e.preventDefault();
});

// --- what a key brought ---

let before = null;    // the screen at the first key not yet told: {cells, text}
let keyAt = 0;        // the last key not yet told
let changedAt = 0;    // the last change of the rows' text
let timer = null;

on("run", () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
    before = null;
});

on("key", ({ mod }) => {
    if (!mod || !mod._pc_page_cells || mod.pcEnded) return;
    const now = performance.now();
    if (!before) {
        drawFrom(mod, pc.cursorOn);  // the screen as it is before the key
        const at = mod._pc_page_cells();
        before = { cells: mod.HEAPU8.slice(at, at + kPageCellBytes), text: mod._pc_page_text_mode() };
    }
    keyAt = now;
    if (timer === null) timer = setInterval(tell, 50);
});

// Once the screen has stood still after the key: the rows it brought, if any, into the live
// region; a key that brought nothing is forgotten after a while.
function tell() {
    const started = performance.now();
    try {
        tellNews();
    } finally {
        pc.textLayerWork.ms += performance.now() - started;
    }
}

function tellNews() {
    const now = performance.now();
    if (now - Math.max(keyAt, changedAt) < SETTLE_MS) return;
    const mod = top();
    let rows = [];
    if (mod && !mod.pcEnded && mod._pc_page_news && mod.pcMachineAt) {
        drawFrom(mod, pc.cursorOn);
        rows = withBytes(mod, before.cells, at =>
            mod.UTF8ToString(mod._pc_page_news(at, before.text)).split("\n").filter(r => r));
    }
    if (!rows.length && now - keyAt < GIVE_UP_MS) return;
    clearInterval(timer);
    timer = null;
    before = null;
    if (!rows.length) return;
    news.replaceChildren(...rows.map(r => {
        const line = document.createElement("div");
        line.textContent = r;
        return line;
    }));
    pc.announcements.push(rows.join("\n"));
    if (pc.announcements.length > NEWS_KEPT) pc.announcements.shift();
}
