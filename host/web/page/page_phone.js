// The page on a phone: the picture as large as the screen allows, in the visual viewport
// (the part of the page the browser's own bars leave), the header folded into one menu
// button on small screens, and the key bar below the picture (portrait) or beside it
// (landscape), all within the screen, so no key needs scrolling (pc_page.css: "small").
import { on } from "./page_events.js";
import { layout } from "./page_picture.js";

const root = document.documentElement;
const menuButton = document.getElementById("menu-button");

// The page's height is the visual viewport's: with the browser's bar shown or not.
function fitViewport() {
    // A page zoomed in by pinching keeps its layout: only the browser's bars count.
    const viewport = window.visualViewport;
    const height = viewport && viewport.scale <= 1.01 ? viewport.height : window.innerHeight;
    root.style.setProperty("--page-height", Math.round(height) + "px");
    layout();
}

function setMenu(open) {
    document.body.classList.toggle("menu-open", open);
    menuButton.setAttribute("aria-expanded", open ? "true" : "false");
    layout();
}

// Gives the keyboard to a control of the menu (the program list at a program's end, or after
// Ctrl-F12): on a small screen the folded menu opens first, since a hidden control takes none.
export function focusInMenu(element) {
    if (getComputedStyle(menuButton).display !== "none" && !document.body.classList.contains("menu-open")) {
        setMenu(true);
    }
    element.focus();
}

menuButton.addEventListener("click", () => setMenu(!document.body.classList.contains("menu-open")));
// Choosing in the menu (Run, Copy link, a start link) folds it again.
document.getElementById("menu").addEventListener("click", e => {
    if (e.target.closest("button[type=submit], #copy-link, #shot, #record, #fullscreen")) setMenu(false);
});
document.getElementById("chooser").addEventListener("submit", () => setMenu(false));
// So does every run started while it is open (a start link of the introduction, which the
// open menu shows beneath it, the offer to show a file just added): its picture is seen.
on("run", () => setMenu(false));

if (window.visualViewport) window.visualViewport.addEventListener("resize", fitViewport);
window.addEventListener("resize", fitViewport);
window.addEventListener("orientationchange", fitViewport);
fitViewport();
