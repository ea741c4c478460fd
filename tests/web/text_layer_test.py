"""The page's text layer in headless Chromium: the rows a screen reader gets (the DevTools
accessibility tree) against pcrun's .json shots of the same screens, selection and copy, the
layer font's widths, and what the live region tells after a key.

    text_layer_test.py SITE NATIVE_BIN [TEST ...]
"""
import json
import os
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402


# Keys as DevTools types them: (code, key, text).
KEYS = {
    "Down": ("ArrowDown", "ArrowDown", None),
    "Enter": ("Enter", "Enter", "\r"),
    "Esc": ("Escape", "Escape", None),
    "F1": ("F1", "F1", None),
    "Ins": ("Insert", "Insert", None),
    "KeyC": ("KeyC", "c", None),
}


def shown_rows(shot):
    """The 25 rows of a .json shot as the screen shows them: hidden text (a foreground of the
    background's colour) blank, blanks at the ends of rows left out."""
    rows = []
    for text, attrs in zip(shot["rows"], shot["attrs"]):
        cells = []
        for col, ch in enumerate(text):
            a = int(attrs[col * 2:col * 2 + 2], 16)
            cells.append(" " if (a & 0x0F) == ((a >> 4) & 0x07) else ch)
        rows.append("".join(cells).rstrip(" "))
    return rows


class TextLayerTest(unittest.TestCase):
    browser = server = base = None

    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = cdp.serve(os.path.dirname(os.path.abspath(support.SITE)))
        cls.browser = cdp.Browser()
        cls.browser.command("Accessibility.enable")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()

    def setUp(self):
        self.folder = support.temp_folder(self, "pc-web-text-")

    def shots(self, program, args, script):
        """pcrun's .json shots of `script` ({name} for each shot); {name: rows as shown}."""
        names = {}

        def path(name):
            names[name] = os.path.join(self.folder, name + ".json")
            return names[name]

        text = script.format_map(type("Shots", (dict,), {"__missing__": lambda _, k: path(k)})())
        r = subprocess.run([os.path.join(support.NATIVE_BIN, "pcrun"), "--display", "none", "--timeout", "30",
                            "--keys", text, "--", program] + args,
                           cwd=support.NATIVE_BIN, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        out = {}
        for name, p in names.items():
            with open(p, encoding="utf-8") as f:
                out[name] = shown_rows(json.load(f))
        return out

    def open(self, program, file=None):
        q = {"run": program}
        if file:
            q["file"] = file
        support.open_page(self.browser, self.base + "site/index.html?" + urllib.parse.urlencode(q))

    def key(self, name, modifiers=0, commands=None):
        code, key, text = KEYS.get(name, (name, name, None))
        support.key(self.browser, code, key, text, modifiers, commands=commands)

    def ax_rows(self):
        """The rows of the layer as the accessibility tree has them, or None when the layer is
        not in the tree."""
        nodes = self.browser.command("Accessibility.getFullAXTree")["nodes"]
        by_id = {n["nodeId"]: n for n in nodes}
        region = [n for n in nodes if not n.get("ignored") and n.get("role", {}).get("value") == "region"
                  and n.get("name", {}).get("value") == "Text of the screen"]
        if not region:
            return None

        def text_of(node):
            if node.get("role", {}).get("value") in ("StaticText", "LineBreak"):
                return "" if node["role"]["value"] == "LineBreak" else node.get("name", {}).get("value", "")
            if node.get("role", {}).get("value") == "InlineTextBox":
                return ""
            return "".join(text_of(by_id[c]) for c in node.get("childIds", []) if c in by_id)

        return [text_of(by_id[c]) for c in region[0].get("childIds", []) if c in by_id]

    def assert_tree_shows(self, rows, what, timeout=20):
        deadline = time.monotonic() + timeout
        got = None
        while time.monotonic() < deadline:
            got = self.ax_rows()
            if got == rows:
                return
            time.sleep(0.1)
        self.fail("%s: the accessibility tree has %r, pcrun's shot %r" % (what, got, rows))

    def assert_tree_lacks_rows(self, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.ax_rows() is None:
                return
            time.sleep(0.1)
        self.fail(what + ": the rows are still in the accessibility tree")

    # --- the rows a screen reader gets ---

    def test_tree_rows_are_pcruns_across_programs(self):
        want = self.shots("tutormenu", [], "shot:{menu} Down Down Enter shot:{lektor} Down Down shot:{scrolled} "
                                           "Esc shot:{back} Esc")
        self.assertIn("Podstawy programowania w Turbo Pascalu", "\n".join(want["menu"]))
        self.open("tutormenu")
        self.assert_tree_shows(want["menu"], "the menu")
        for k in ("Down", "Down", "Enter"):
            self.key(k)
        self.assert_tree_shows(want["lektor"], "lektor started by the menu")
        self.key("Down")
        self.key("Down")
        self.assert_tree_shows(want["scrolled"], "lektor after two Down")
        self.key("Esc")
        self.assert_tree_shows(want["back"], "the menu again")
        # The menu's end: its last rows are read without a fault.
        self.key("Esc")
        self.browser.wait_for("pc.ended !== null", what="the menu's end")
        self.assertEqual(support.exceptions(self.browser), [])
        # Polish letters come through the code page.
        self.assertTrue(any("ł" in r or "ą" in r for r in want["lektor"]), want["lektor"])

    def test_tree_has_no_rows_in_graphics_and_right_ones_after(self):
        want = self.shots("kalderon", [], "shot:{help} F1 Ins shot:{again} Esc")
        self.open("kalderon")
        self.assert_tree_shows(want["help"], "the help screen")
        self.key("F1")
        self.browser.wait_for("!document.title.includes('text')", what="a graphics mode")
        self.assert_tree_lacks_rows("a graphics mode")
        self.assertTrue(self.browser.evaluate("document.getElementById('text-layer').hidden"))
        self.key("Ins")
        self.assert_tree_shows(want["again"], "the help screen after the picture")

    def test_keyboard_target_is_a_named_textbox(self):
        self.open("lektor", "text01.tp")
        self.browser.wait_for("document.getElementById('screen').getAttribute('aria-label')")
        role, label = self.browser.evaluate(
            "[document.getElementById('screen').getAttribute('role'), document.getElementById('screen').getAttribute('aria-label')]")
        self.assertEqual(role, "textbox")
        self.assertIn("lektor", label)

    # --- selection, copy and the layer's font ---

    def cell_point(self, col, row, right=False):
        """Page coordinates of cell (col, row), 1-based: its left edge, or its right one."""
        return self.browser.evaluate("""(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            const w = r.width / 80, h = r.height / 25;
            return [r.left + (%d - 1 + %s) * w + (%s ? -1 : 1), r.top + (%d - 0.5) * h];
        })()""" % (col, "1" if right else "0", "true" if right else "false", row))

    def drag(self, start, end):
        x0, y0 = start
        x1, y1 = end
        self.browser.command("Input.dispatchMouseEvent", type="mousePressed", x=x0, y=y0, button="left", clickCount=1)
        for i in range(1, 9):
            self.browser.command("Input.dispatchMouseEvent", type="mouseMoved", x=x0 + (x1 - x0) * i / 8,
                                 y=y0 + (y1 - y0) * i / 8, button="left", buttons=1)
        self.browser.command("Input.dispatchMouseEvent", type="mouseReleased", x=x1, y=y1, button="left", clickCount=1)

    def program_keys(self):
        """Counts the keys that reach the foreground program from here on (window.keysToProgram)."""
        self.browser.evaluate("""(() => {
            window.keysToProgram = 0;
            const mod = pc.stack[pc.stack.length - 1];
            const real = mod._pc_page_key;
            mod._pc_page_key = (...a) => { window.keysToProgram++; return real(...a); };
            window.copied = null;
            document.addEventListener('copy', e => { window.copied = e.clipboardData.getData('text/plain'); });
        })()""")

    def test_drag_over_rows_with_an_empty_one_and_ctrl_c(self):
        want = self.shots("lektor", ["text01.tp"], "shot:{page} Esc")["page"]
        self.assertEqual(want[3], "", "the page's fourth row is empty")
        self.open("lektor", "text01.tp")
        self.assert_tree_shows(want, "lektor's first page")
        # From the start of row 3 to the end of cell 20 of row 5, over the empty row 4.
        self.drag(self.cell_point(1, 3), self.cell_point(20, 5, right=True))
        selected = self.browser.evaluate("getSelection().toString()")
        self.assertEqual(selected, want[2] + "\n\n" + want[4][:20])
        self.program_keys()
        # Ctrl-C copies the selection as plain text and does not reach the program.
        self.key("KeyC", modifiers=2, commands=["copy"])
        self.browser.wait_for("window.copied !== null", what="the copy")
        self.assertEqual(self.browser.evaluate("window.copied"), selected)
        self.assertEqual(self.browser.evaluate("window.keysToProgram"), 0)
        # Without a selection Ctrl-C is the program's.
        self.browser.evaluate("getSelection().removeAllRanges(); window.copied = null")
        self.key("KeyC", modifiers=2)
        self.assertEqual(self.browser.evaluate("window.keysToProgram"), 1)
        self.assertIsNone(self.browser.evaluate("window.copied"))

    def test_every_code_page_character_is_one_cell_wide(self):
        chars = [char for _, char in support.codepage()]
        self.assertEqual(len(chars), 256)
        self.open("lektor", "text01.tp")
        self.browser.wait_for("!document.getElementById('text-layer').hidden", what="the layer")
        widths = self.browser.evaluate("""((chars) => {
            const layer = document.getElementById('text-layer');
            const probe = document.createElement('div');
            layer.appendChild(probe);
            const span = document.createElement('span');
            probe.appendChild(span);
            const out = chars.map(c => {
                span.textContent = c.repeat(10) + 'M';
                return span.getBoundingClientRect().width;
            });
            probe.remove();
            return [out, document.getElementById('screen').getBoundingClientRect().width / 80];
        })(%s)""" % json.dumps(chars))
        per_char, cell = widths
        wrong = ["U+%04X %.3f" % (ord(c), (w - cell) / 10 + cell) for c, w in zip(chars, per_char)
                 if abs(w - 11 * cell) > 0.05]
        self.assertEqual(wrong, [], "characters not %.3f px wide in the layer's font" % cell)

    # --- what a key brought ---

    def announcements(self):
        return self.browser.evaluate("pc.announcements.slice()")

    def wait_announcements(self, count, what):
        self.browser.wait_for("pc.announcements.length >= %d" % count, what=what)
        return self.announcements()

    def test_announcements_after_keys_and_silence_without(self):
        want = self.shots("tutormenu", [], "Enter shot:{lektor} Down shot:{down} Esc Esc")
        self.open("tutormenu")
        self.browser.wait_for("pc.frames > 0")
        time.sleep(1.5)
        self.assertEqual(self.announcements(), [], "told without a key")
        # A change of colours alone rewrites no row.
        self.browser.evaluate("""(() => {
            window.rowChanges = 0;
            new MutationObserver(m => { window.rowChanges += m.length; }).observe(
                document.getElementById('text-layer'), {childList: true, subtree: true, characterData: true});
        })()""")
        self.key("Down")
        said = self.wait_announcements(1, "the menu's Down")
        self.assertEqual(said, ["Podstawy programowania w Turbo Pascalu"])
        self.assertEqual(self.browser.evaluate("window.rowChanges"), 0)
        self.key("Down")
        self.key("Down")  # two keys at once: told once, the item the highlight ends on
        said = self.wait_announcements(2, "two Down")
        self.assertEqual(said[1], "Pliki, katalogi, liczby losowe, ekran, klawiatura")
        # Back to the first topic, then lektor on it: the new screen tells its first rows.
        for k in ("ArrowUp", "ArrowUp", "ArrowUp"):
            self.key(k)
        self.wait_announcements(3, "three Up")
        self.key("Enter")
        said = self.wait_announcements(4, "lektor's first page")
        page = said[3].split("\n")
        self.assertEqual(len(page), 20)
        self.assertEqual(page[0], want["lektor"][0].strip())
        self.assertEqual(self.browser.evaluate("document.getElementById('news').textContent"), "".join(page))
        work = self.browser.evaluate("pc.textLayerWork.ms")
        self.key("Down")
        said = self.wait_announcements(5, "lektor's Down")
        key_ms = self.browser.evaluate("pc.textLayerWork.ms") - work
        self.assertEqual(said[4], want["down"][23].strip(), "the line that came in")
        self.assertEqual(want["lektor"][23], want["down"][22], "lektor moved by one line")
        time.sleep(1.5)
        self.assertEqual(len(self.announcements()), 5, "told without a key")
        print("text layer: %.2f ms of script for lektor's Down (rows and news)" % key_ms, file=sys.stderr)


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
