// The programs the page has (the build's list, written into the site as page_program_list.js):
// each is PROGRAM.js (its module's factory, pc_program_PROGRAM) and PROGRAM.wasm in the
// site's folder.
export { PROGRAMS } from "./page_program_list.js";

// The site's files of the DOS folder that `name` started with `argv` uses: a named file, or
// the kind of file it asks for or offers (meshview's meshes, the menu's topics). kalderon
// reads none.
export function siteFilesFor(name, argv, siteFiles) {
    const named = siteFiles.filter(f => argv.some(a => a.toLowerCase() === f.toLowerCase()));
    if (name === "meshview") return named.length ? named : siteFiles.filter(f => /\.asc$/i.test(f));
    if (name === "lektor") return named;
    if (name === "tutormenu") return siteFiles.filter(f => /\.tp$/i.test(f));
    return [];
}
