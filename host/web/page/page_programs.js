// The programs the page has: each is PROGRAM.js (its module's factory, pc_program_PROGRAM)
// and PROGRAM.wasm in the site's folder.
export const PROGRAMS = ["kalderon", "meshview", "lektor", "tutormenu"];
