// GIF recordings of the page's screen, the pictures pcrun --record keeps: every new picture
// exactly (its colour indices with its snapshot's palette as the frame's own colour table,
// text mode with its cursor, as a shot shows it), held for the time it was on screen in the
// hundredths of a second GIF counts, rounded on the running time; a picture replaced within
// less than 2/100 s gives way to the one that replaced it. The file's screen is the largest
// picture met, a smaller picture centred on black (the first frame of such a picture is
// encoded again with its black surround). The file loops forever.
//
// Frames are LZW-encoded as they come by the npm package gifenc (small, fast, and it takes
// indexed frames with a palette each, so nothing is quantised); the delays and places are
// written into them at the end.
import { GIFEncoder } from "./gifenc.esm.js";

const MIN_CS = 2;

function paletteOf(bytes, colors) {
    const p = [];
    for (let i = 0; i < colors; ++i) p.push([bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]]);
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

// An index of black in `palette`, which gets one when it has none and room for it.
function blackIndex(palette) {
    let best = 0, darkest = 1e9;
    palette.forEach((c, i) => {
        const v = c[0] + c[1] + c[2];
        if (v < darkest) { darkest = v; best = i; }
    });
    if (darkest === 0) return best;
    if (palette.length < 256) {
        palette.push([0, 0, 0]);
        return palette.length - 1;
    }
    return best;
}

function encode(picture, width, height, first) {
    const e = GIFEncoder({ auto: false });
    let { indices, palette } = picture;
    if (width !== picture.width || height !== picture.height) {
        palette = palette.slice();
        const black = blackIndex(palette);
        const padded = new Uint8Array(width * height).fill(black);
        const left = (width - picture.width) >> 1, top = (height - picture.height) >> 1;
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
    }

    // The picture the instance `mod` holds now (its last snapshot), shown from now on.
    add(mod) {
        const now = performance.now();
        if (this.origin === null) this.origin = now;
        const width = mod._pc_page_width(), height = mod._pc_page_height();
        const at = mod._pc_page_indices(1);
        const picture = {
            width, height,
            indices: mod.HEAPU8.slice(at, at + width * height),
            palette: paletteOf(mod.HEAPU8.subarray(mod._pc_page_palette()), mod._pc_page_colors()),
        };
        if (samePicture(this.last, picture)) return;
        const startCs = Math.round((now - this.origin) / 10);
        const previous = this.frames[this.frames.length - 1];
        if (previous && startCs - previous.startCs < MIN_CS) {
            // Replaced too soon to be seen: this picture takes its place and its time.
            this.frames.pop();
        }
        const before = this.frames[this.frames.length - 1];
        const newSize = !before || before.width !== width || before.height !== height;
        const startAt = previous && startCs - previous.startCs < MIN_CS ? previous.startCs : startCs;
        this.frames.push({ bytes: encode(picture, width, height, false).bytes, width, height, startCs: startAt,
                           picture: newSize ? picture : null });
        this.last = picture;
    }

    get count() { return this.frames.length; }

    // The file, as a Blob; null when nothing was recorded.
    finish() {
        if (!this.frames.length) return null;
        const endCs = Math.round((performance.now() - this.origin) / 10);
        const width = Math.max(...this.frames.map(f => f.width));
        const height = Math.max(...this.frames.map(f => f.height));
        const parts = [];
        this.frames.forEach((f, i) => {
            const next = i + 1 < this.frames.length ? this.frames[i + 1].startCs : Math.max(endCs, f.startCs + MIN_CS);
            const whole = f.width === width && f.height === height;
            // The first frame, and the first of a smaller picture, are encoded again at the
            // file's size; the frames after them are placed in the middle.
            const again = i === 0 || (!whole && f.picture);
            const { bytes, start } = again ? encode(f.picture, width, height, i === 0) : { bytes: f.bytes, start: 0 };
            put16(bytes, start + 4, Math.max(MIN_CS, next - f.startCs));
            if (!whole && !again) {
                put16(bytes, start + 9, (width - f.width) >> 1);
                put16(bytes, start + 11, (height - f.height) >> 1);
            }
            parts.push(bytes);
        });
        parts.push(new Uint8Array([0x3B]));
        return new Blob(parts, { type: "image/gif" });
    }
}

window.PcGifRecording = PcGifRecording;
