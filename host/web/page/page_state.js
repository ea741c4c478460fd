// The page's state, shared by its modules; window.pc, which the tests look at.
export const pc = {
    program: null,      // the first program of the run
    runs: 0,            // runs started since the page was opened
    stack: [],          // instances running, the foreground one last
    folder: new Map(),  // the DOS folder: name -> bytes
    shots: {},          // the key script's shot: steps, by file name: {width, height, data}
                        // (RGBA) of a .png, {bytes} of a .json or .pgm
    ended: null,        // the exit code once the first program has ended
    scriptDone: false,  // the key script has run out (or there was none)
    frames: 0,          // pictures drawn into the canvas
    cursorOn: true,     // the blink phase of the picture in the canvas
    firstPictureMs: null,
    childPictureMs: null,  // from a program's start of a child to the child's first picture
    recording: null,
    downloads: [],      // files offered for download: {name, blob}
    askBeforeLeaving: true,  // while a person uses a running program
};
window.pc = pc;

// The instance `mod` belongs to the page's current run (its token, pcRun, is still the page's).
export function current(mod) { return mod.pcRun === pc.runs; }

// The instance in the foreground, or null.
export function top() { return pc.stack.length ? pc.stack[pc.stack.length - 1] : null; }

// When the foreground program started its child (for pc.childPictureMs), or null.
export const timing = { childStartedAt: null };

// The instance started last (running or ended): its module's exports serve the page between
// runs too (pc_page_import).
export const instances = { last: null };
