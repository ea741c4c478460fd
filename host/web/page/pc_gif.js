// GIF recordings of the page's screen, the pictures pcrun --record keeps. What is kept and how
// it is laid out are the rules every recorder follows (host/recording_rules.h), asked of the
// program's module: each new picture exactly (its colour indices with its snapshot's palette
// as the frame's own colour table, text mode with its cursor, as a shot shows it), held for
// the time it was on screen in hundredths of a second rounded on the running time, a picture
// replaced too soon giving way to the one that replaced it; the file's screen the largest
// picture met, a smaller one centred on the black the rules choose. This file keeps the
// pictures and encodes them.
//
// Frames are LZW-encoded as they come by the npm package gifenc (small, fast, and it takes
// indexed frames with a palette each, so nothing is quantised); the delays and places are
// written into them at the end.
import { GIFEncoder } from "./gifenc.esm.js";
import { withBytes } from "./page_instances.js";

// The picture's colour table: its colours, the rest of the table black.
function tableOf(bytes, colors, size) {
    const p = [];
    for (let i = 0; i < size; ++i) p.push(i < colors ? [bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]] : [0, 0, 0]);
    return p;
}

function samePicture(a, b) {
    if (!a || a.width !== b.width || a.height !== b.height || a.palette.length !== b.palette.length) return false;
    for (let i = 0; i < a.palette.length; ++i) {
        const x = a.palette[i], y = b.palette[i];
        if (x[0] !== y[0] || x[1] !== y[1] || x[2] !== y[2]) return false;
    }
    const n = a.indices.length;
    for (let i = 0; i < n; ++i) if (a.indices[i] !== b.indices[i]) return false;
    return true;
}

// The black `picture` is centred on, by the rules: {index, table}.
function blackOf(mod, picture) {
    return withBytes(mod, picture.colorBytes, at => {
        const r = new Int32Array(mod.HEAPU8.buffer, mod._pc_page_rec_black(at, picture.colors), 2);
        return { index: r[0], table: tableOf(picture.colorBytes, picture.colors, r[1]) };
    });
}

function encode(mod, picture, width, height, first) {
    const e = GIFEncoder({ auto: false });
    let { indices, palette } = picture;
    if (width !== picture.width || height !== picture.height) {
        const black = blackOf(mod, picture);
        palette = black.table;
        const padded = new Uint8Array(width * height).fill(black.index);
        const left = mod._pc_page_rec_centred(width, picture.width), top = mod._pc_page_rec_centred(height, picture.height);
        for (let y = 0; y < picture.height; ++y) {
            padded.set(indices.subarray(y * picture.width, (y + 1) * picture.width), (top + y) * width + left);
        }
        indices = padded;
    }
    if (first) e.writeHeader();
    e.writeFrame(indices, width, height, { palette, first, repeat: 0 });
    return { bytes: e.bytesView().slice(), start: frameStart(first, palette.length) };
}

// Where a frame's graphic control extension starts (the image descriptor follows at +8):
// after the header, screen descriptor, global colour table and loop extension of the first.
function frameStart(first, colors) {
    if (!first) return 0;
    const table = 1 << Math.max(Math.ceil(Math.log2(colors)), 1);
    return 6 + 7 + 3 * table + 19;
}

function put16(bytes, at, value) {
    bytes[at] = value & 255;
    bytes[at + 1] = value >> 8;
}

class PcGifRecording {
    constructor() {
        this.frames = [];    // {bytes, width, height, startCs, picture (first of its size only)}
        this.last = null;    // the picture shown now
        this.origin = null;
        this.rules = null;   // the module asked for the rules (the one of the last picture)
    }

    // The picture the instance `mod` holds now (its last snapshot), shown from now on.
    add(mod) {
        const now = performance.now();
        if (this.origin === null) this.origin = now;
        this.rules = mod;
        const width = mod._pc_page_width(), height = mod._pc_page_height();
        const at = mod._pc_page_indices(1);
        const colors = mod._pc_page_colors();
        const colorBytes = mod.HEAPU8.slice(mod._pc_page_palette(), mod._pc_page_palette() + colors * 3);
        const picture = {
            width, height, colors, colorBytes,
            indices: mod.HEAPU8.slice(at, at + width * height),
            palette: tableOf(colorBytes, colors, mod._pc_page_rec_table_size(colors)),
        };
        if (samePicture(this.last, picture)) return;
        let startCs = mod._pc_page_rec_centiseconds(now - this.origin);
        const previous = this.frames[this.frames.length - 1];
        if (previous && mod._pc_page_rec_gives_way(previous.startCs, startCs)) {
            // Replaced too soon to be seen: this picture takes its place and its time.
            this.frames.pop();
            startCs = previous.startCs;
        }
        const before = this.frames[this.frames.length - 1];
        const newSize = !before || before.width !== width || before.height !== height;
        this.frames.push({ bytes: encode(mod, picture, width, height, false).bytes, width, height, startCs,
                           picture: newSize ? picture : null });
        this.last = picture;
    }

    get count() { return this.frames.length; }

    // The file, as a Blob; null when nothing was recorded.
    finish() {
        if (!this.frames.length) return null;
        const mod = this.rules;
        const endCs = mod._pc_page_rec_centiseconds(performance.now() - this.origin);
        const longest = mod._pc_page_rec_longest_delay();
        const width = Math.max(...this.frames.map(f => f.width));
        const height = Math.max(...this.frames.map(f => f.height));
        const parts = [];
        this.frames.forEach((f, i) => {
            let delay = i + 1 < this.frames.length ? this.frames[i + 1].startCs - f.startCs
                                                   : mod._pc_page_rec_held_at_end(f.startCs, endCs);
            const whole = f.width === width && f.height === height;
            // The first frame, and the first of a smaller picture, are encoded again at the
            // file's size; the frames after them are placed in the middle.
            const again = i === 0 || (!whole && f.picture);
            let first = i === 0;
            // A picture held longer than one frame's delay can say is kept as several frames.
            while (delay > 0) {
                const part = Math.min(delay, longest);
                delay -= part;
                const { bytes, start } = again ? encode(mod, f.picture, width, height, first) : { bytes: f.bytes.slice(), start: 0 };
                put16(bytes, start + 4, part);
                if (!whole && !again) {
                    put16(bytes, start + 9, mod._pc_page_rec_centred(width, f.width));
                    put16(bytes, start + 11, mod._pc_page_rec_centred(height, f.height));
                }
                parts.push(bytes);
                first = false;
            }
        });
        parts.push(new Uint8Array([0x3B]));
        return new Blob(parts, { type: "image/gif" });
    }
}

window.PcGifRecording = PcGifRecording;
