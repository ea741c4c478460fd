"""The page on a phone: headless Chromium emulating a 390 x 844 touch screen (portrait and
landscape), its key bar used by touch events.

    phone_test.py SITE NATIVE_BIN [TEST ...]
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402

PORTRAIT = (390, 844)
NARROW = (360, 640)  # a narrow phone, upright: too narrow for eight keys in a row
LANDSCAPE = (844, 390)
LANDSCAPE_WITH_BAR = (844, 340)  # the browser's bar shown: a smaller visible height

# Where the picture, the key bar and every key stand, in CSS pixels.
GEOMETRY = r"""(() => {
    const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
    return {
        picture: box(document.getElementById("view")),
        keybar: box(document.getElementById("keybar")),
        keys: [...document.querySelectorAll("#keybar button, #keybar input")].map(k => [k.textContent || k.id, ...box(k)]),
        page: [innerWidth, innerHeight, document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        menu: getComputedStyle(document.getElementById("menu")).display,
        menuButton: getComputedStyle(document.getElementById("menu-button")).display,
    };
})()"""


class PhoneTest(unittest.TestCase):
    server = base = None

    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = cdp.serve(os.path.dirname(support.SITE))
        cls.base += "site/"
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.folder = support.temp_folder(self, "pc-web-phone-")
        self.phone(PORTRAIT)

    def phone(self, size):
        width, height = size
        self.browser.command("Emulation.setDeviceMetricsOverride", width=width, height=height,
                             deviceScaleFactor=3, mobile=True)
        self.browser.command("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def open(self, query):
        support.open_page(self.browser, self.base + "index.html?" + query)

    def centre(self, selector):
        return support.centre(self.browser, selector)

    def touch(self, selector, hold=0.0):
        support.touch(self.browser, selector, hold)

    def keys(self):
        """The key script of the address (every key the program took)."""
        return support.address_keys(self.browser, 0.4).split()

    def geometry(self):
        return self.browser.evaluate(GEOMETRY)

    def check_keys_fit(self, g, what):
        width, height, scroll_width, scroll_height = g["page"]
        self.assertLessEqual(scroll_height, height, what + ": the page scrolls")
        self.assertLessEqual(scroll_width, width, what + ": the page scrolls sideways")
        for name, left, top, w, h in g["keys"]:
            self.assertGreaterEqual(w, 44, "%s: %s is %.0f wide" % (what, name, w))
            self.assertGreaterEqual(h, 44, "%s: %s is %.0f high" % (what, name, h))
            self.assertGreaterEqual(left, 0, what + ": " + name)
            self.assertLessEqual(left + w, width + 0.5, what + ": " + name + " beyond the right edge")
            self.assertLessEqual(top + h, height + 0.5, what + ": " + name + " below the screen")

    def test_portrait_and_landscape_sizes(self):
        self.open("run=kalderon&keys=F4")
        g = self.geometry()
        self.check_keys_fit(g, "portrait")
        left, top, w, h = g["picture"]
        self.assertAlmostEqual(w, PORTRAIT[0], delta=1, msg="the picture takes the full width")
        self.assertGreaterEqual(g["keybar"][1], top + h - 0.5, "the key bar below the picture")
        self.assertEqual((g["menu"], g["menuButton"]), ("none", "block"), "the header folded into a menu button")
        self.assertEqual(len([k for k in g["keys"] if k[0].startswith("F")]), 12)

        self.phone(NARROW)
        time.sleep(0.3)
        g = self.geometry()
        self.check_keys_fit(g, "portrait %dx%d" % NARROW)
        self.assertAlmostEqual(g["picture"][2], NARROW[0], delta=1, msg="the picture takes the full width")

        for size in (LANDSCAPE, LANDSCAPE_WITH_BAR):
            self.phone(size)
            time.sleep(0.3)
            g = self.geometry()
            what = "landscape %dx%d" % size
            self.check_keys_fit(g, what)
            left, top, w, h = g["picture"]
            self.assertGreaterEqual(h, 0.8 * size[1], what + ": the picture's height")
            self.assertGreaterEqual(g["keybar"][0], left + w - 0.5, what + ": the key bar beside the picture")

        # The menu opens over the page and folds again.
        self.phone(PORTRAIT)
        self.browser.evaluate("document.getElementById('menu-button').click()")
        self.assertNotEqual(self.geometry()["menu"], "none")
        self.browser.evaluate("document.getElementById('menu-button').click()")
        self.assertEqual(self.geometry()["menu"], "none")
        # A run started from the open menu folds it, the picture to be seen: a start link of the
        # introduction (which the menu shows), the offer to show a file just added.
        self.touch("#menu-button")
        self.touch("#intro nav a[href*=lektor]")
        self.browser.wait_for("pc.program === 'lektor'", what="lektor")
        self.assertEqual(self.geometry()["menu"], "none")
        self.addCleanup(self.browser.evaluate, "indexedDB.deleteDatabase('pc-page'), 0")
        self.touch("#menu-button")
        self.browser.evaluate("""(() => {
            const t = new DataTransfer();
            t.items.add(new File(["a text\\r\\n"], "mine.txt"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true, cancelable: true}));
        })()""")
        self.browser.wait_for("document.querySelector('#status button')", what="the offer to show it")
        self.touch("#status button")
        self.browser.wait_for("pc.link.file === 'mine.txt'", what="lektor with the file")
        self.assertEqual(self.geometry()["menu"], "none")
        # At a program's end, "Choose another program" opens the menu at the list.
        self.open("run=lektor&file=text03.tp&keys=Esc")
        self.browser.wait_for("pc.ended === 0", what="lektor's end")
        self.touch("#status button:nth-of-type(2)")
        self.assertNotEqual(self.geometry()["menu"], "none")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "program")

    def test_a_held_key_repeats_as_a_pc_key_does(self):
        self.open("run=lektor&file=text03.tp")
        self.touch("#keybar [data-code=ArrowDown]", hold=0.1)
        self.assertEqual(self.keys(), ["Down"], "a tap is one key")
        start = time.monotonic()
        self.touch("#keybar [data-code=ArrowDown]", hold=1.25)
        held = time.monotonic() - start
        keys = self.keys()[1:]
        # The first key at once, repeats from 500 ms on at 10 a second.
        expected = 1 + int((held - 0.5) / 0.1) + 1
        self.assertTrue(set(keys) == {"Down"}, keys)
        self.assertGreaterEqual(len(keys), 7, keys)
        self.assertLessEqual(len(keys), expected + 1, keys)
        count = len(keys)
        time.sleep(0.5)
        self.assertEqual(len(self.keys()) - 1, count, "no key after the finger lifted")
        # The keys given are the keys the screen shows (pcrun of the same script).
        shot = os.path.join(self.folder, "held.png")
        support.pcrun("lektor", ["text03.tp"], " ".join(["Down"] * (count + 1)), shot=shot)
        self.assertIsNone(support.compare(self.browser, shot))
        # No key of the bar brings up the soft keyboard: the focus never goes to a field.
        self.assertNotEqual(self.browser.evaluate("document.activeElement.tagName"), "INPUT")

    def latch_state(self, name):
        return self.browser.evaluate("document.querySelector('#keybar [data-latch=%s]').dataset.state" % name)

    def test_latches_once_and_locked(self):
        self.open("run=kalderon")
        help_title = self.browser.evaluate("document.title")
        self.touch("#keybar [data-latch=shift]")
        self.assertEqual(self.latch_state("shift"), "once")
        self.assertIn("once", self.browser.evaluate("document.querySelector('#keybar [data-latch=shift]').getAttribute('aria-label')"))
        self.touch("#keybar [data-code=F1]")
        self.assertEqual(self.latch_state("shift"), "off", "one tap: the next key only")
        self.browser.wait_for("document.title !== %r" % help_title, what="the S-F1 mode's picture")
        time.sleep(1.5)
        # Ctrl locked: every key with Ctrl until it is tapped again.
        self.touch("#keybar [data-latch=ctrl]")
        self.touch("#keybar [data-latch=ctrl]")
        self.assertEqual(self.latch_state("ctrl"), "locked")
        self.touch("#keybar [data-code=ArrowLeft]")
        self.touch("#keybar [data-code=ArrowLeft]")
        self.assertEqual(self.latch_state("ctrl"), "locked")
        self.touch("#keybar [data-latch=ctrl]")
        self.assertEqual(self.latch_state("ctrl"), "off")
        self.touch("#keybar [data-code=ArrowLeft]")
        # Alt for one key: Alt-F1.
        self.touch("#keybar [data-latch=alt]")
        self.touch("#keybar [data-code=F2]")
        keys = [k for k in self.keys() if not k.startswith("poll:")]
        self.assertEqual(keys, ["S-F1", "C-Left", "C-Left", "Left", "A-F2"])


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
