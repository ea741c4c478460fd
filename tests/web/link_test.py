"""The page's address as a link to what is shown, tours at a pace, Copy link and Back, in
headless Chromium.

    link_test.py SITE NATIVE_BIN [TEST ...]

Random sessions are typed into the four programs through DevTools input events at random
moments (keys that stop drawings and animations among them); the address they leave, opened
afresh, must show the same canvas, and pcrun given its key script the same picture.
"""
import os
import random
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402

# Keys of each program's sessions: DevTools codes, none that ends the program where it is.
SESSIONS = {
    "kalderon": dict(start=["F3", "F4", "F2"],
                     keys=["PageUp", "PageDown", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Enter",
                           "Tab", "Home", "End", "F4", "F3"]),
    "lektor": dict(file="text03.tp", start=[], keys=["ArrowDown", "ArrowDown", "ArrowUp", "Enter"]),
    "tutormenu": dict(start=[], keys=None),  # its own walk below: the menu, lektor, back
    "meshview": dict(file="torus.asc", start=[], keys=[]),
}
TEXT = {"Enter": "\r"}


class LinkTest(unittest.TestCase):
    server = base = None

    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = cdp.serve(os.path.dirname(support.SITE))
        cls.base += "site/"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.browser = cdp.Browser()
        self.folder = support.temp_folder(self, "pc-web-link-")

    def tearDown(self):
        self.browser.close()

    def open(self, query):
        support.open_page(self.browser, self.base + "index.html?" + query)

    def key(self, code, modifiers=0, text=None):
        support.key(self.browser, code, text=text or TEXT.get(code), modifiers=modifiers)

    def params(self):
        return urllib.parse.parse_qs(urllib.parse.urlsplit(self.browser.evaluate("location.href")).query)

    def canvas_becomes(self, png, what, timeout=30):
        difference = support.canvas_difference_within(self.browser, png, timeout)
        if difference is not None:
            self.fail("%s: the canvas against pcrun's picture: %s" % (what, difference))

    def pcrun_of_address(self, name):
        """pcrun given the address's program, file, arguments and keys; returns its PNG."""
        p = self.params()
        args = p.get("file", []) + (p["args"][0].split() if "args" in p else [])
        shot = os.path.join(self.folder, name + ".png")
        code = support.pcrun(p["run"][0], args, p.get("keys", [""])[0], shot=shot)
        self.assertIn(code, (0, 124), "pcrun of " + name)
        self.assertTrue(os.path.exists(shot), "pcrun made no picture of " + name)
        return shot

    def run_from_chooser(self, program):
        """Runs `program` with no file from the page's chooser, as its Run button does."""
        self.browser.evaluate("""(() => {
            document.getElementById('program').value = %r;
            document.getElementById('file').value = '';
            document.getElementById('run').click();
        })()""" % program)
        self.browser.wait_for("pc.program === %r" % program, what=program)

    def settled(self):
        """Waits until the address has every key the programs took (it follows within a moment)."""
        support.address_keys(self.browser)

    def session(self, program, rng):
        s = SESSIONS[program]
        query = "run=" + program + ("&file=" + s["file"] if "file" in s else "")
        self.open(query)
        if program == "tutormenu":
            walk = []
            for _ in range(rng.randint(1, 2)):
                walk += ["ArrowDown"] * rng.randint(0, 3) + ["Enter"] + ["ArrowDown"] * rng.randint(0, 4) + ["Escape"]
            walk += ["ArrowDown"] * rng.randint(0, 2)
        elif program == "meshview":
            walk = ["Space"]
        else:
            walk = [rng.choice(s["start"])] if s["start"] else []
            walk += [rng.choice(s["keys"]) for _ in range(rng.randint(3, 12))]
        for code in walk:
            # Quick keys stop a drawing or an animation where it is; slow ones find it waiting.
            time.sleep(rng.choice([0, 0.005, 0.02, 0.08, 0.3]) if program != "meshview" else rng.uniform(0.3, 1.5))
            self.key(code)
        self.settled()
        return walk

    def test_random_sessions_replay_from_their_address(self):
        rng = random.Random(int(os.environ.get("PC_LINK_SEED", "32")))
        scripts = []
        for round_ in range(2):
            for program in ("kalderon", "lektor", "tutormenu", "meshview"):
                name = "%s-%d" % (program, round_)
                walk = self.session(program, rng)
                with self.subTest(name, walk=walk):
                    shot = self.pcrun_of_address(name)
                    self.canvas_becomes(shot, name + " as typed")
                    scripts.append(self.params().get("keys", [""])[0])
                    address = self.browser.evaluate("location.href")
                    # Opened afresh (a new document, its own instances), it shows the same.
                    self.browser.navigate("about:blank")
                    support.open_page(self.browser, address, what="the link's first picture")
                    self.browser.wait_for("pc.scriptDone || pc.ended !== null", timeout=30, what="the link's end")
                    self.canvas_becomes(shot, name + " from its link")
        if os.environ.get("PC_LINK_VERBOSE"):
            print("\n".join(scripts), file=sys.stderr)
        # The sessions took keys during an animation (meshview's); kalderon's take keys during
        # drawings when they happen to come quickly, which the next test makes certain.
        self.assertTrue(all(s.startswith("poll:") for s in scripts[3::4]), scripts)

    def test_a_key_during_a_drawing_replays_from_its_address(self):
        # Every point of this view lies in the set, so each pixel takes all its iterations: one
        # thread draws 1024 x 768 of them for far longer than a key takes to arrive.
        self.open("run=kalderon&threads=1&args=" + urllib.parse.quote("-0.1 0.1 -0.1 0.1"))
        self.key("F7", modifiers=2)
        self.browser.wait_for("pc.link.script.includes('C-F7')", what="the mode key taken")
        self.key("PageUp")
        self.key("Enter", text="\r")
        self.settled()
        script = self.params().get("keys", [""])[0]
        self.assertRegex(script, r"^C-F7 poll:\d+ PgUp ", "PageUp stopped the drawing")
        shot = self.pcrun_of_address("during")
        self.canvas_becomes(shot, "the stopped drawing as typed")
        address = self.browser.evaluate("location.href")
        self.browser.navigate("about:blank")
        support.open_page(self.browser, address, what="the link's first picture")
        self.browser.wait_for("pc.scriptDone || pc.ended !== null", timeout=30, what="the link's end")
        self.canvas_becomes(shot, "the stopped drawing from its link")

    def test_a_tour_at_a_pace_takes_its_time_and_a_key_ends_it(self):
        script = "Down Down Down Down"
        shot = os.path.join(self.folder, "paced.png")
        support.pcrun("lektor", ["text03.tp"], script, shot=shot)
        start = time.monotonic()
        self.open("run=lektor&file=text03.tp&pace=300&keys=" + urllib.parse.quote(script))
        self.browser.wait_for("pc.scriptDone", timeout=20, what="the tour's end")
        took = time.monotonic() - start
        self.assertGreaterEqual(took, 1.2, "four keys at 300 ms")
        self.canvas_becomes(shot, "the paced tour")

        # A key pressed during a tour ends it: the keys after it are the person's.
        shot = os.path.join(self.folder, "ended.png")
        support.pcrun("lektor", ["text03.tp"], "Down Up", shot=shot)
        self.open("run=lektor&file=text03.tp&pace=1500&keys=" + urllib.parse.quote("Down Down Down Down Down"))
        time.sleep(1.8)  # the first key given, the second not yet
        self.key("ArrowUp")
        self.browser.wait_for("pc.scriptDone", timeout=2, what="the tour ended by a key")
        time.sleep(1.8)
        self.canvas_becomes(shot, "a tour ended by a key")
        self.assertEqual(self.params()["keys"], ["Down Up"])

    def test_an_address_of_another_form_keeps_its_pace_in_one_history_entry(self):
        # Names in any case, the file among the arguments, blanks between them: the run the
        # address gives, whose address the page then writes in its own form.
        for query in ("run=Lektor&file=text03.tp", "run=lektor&args=text03.tp", "run=LEKTOR&args=%20text03.tp%20%20x"):
            with self.subTest(query):
                entries = self.browser.evaluate("history.length")
                self.open(query + "&keys=Down&pace=300")
                self.assertEqual(self.browser.evaluate("pc.link.pace"), 300)
                self.assertEqual(self.params()["pace"], ["300"])
                self.assertEqual(self.browser.evaluate("history.length"), entries + 1)

    def test_the_address_keeps_the_pages_own_choices(self):
        # How the picture is shown and kalderon's threads stay through keys and the chooser's runs.
        self.open("run=lektor&file=text03.tp&scale=integer&threads=2")
        self.key("ArrowDown")
        self.settled()
        self.assertEqual((self.params()["scale"], self.params()["threads"]), (["integer"], ["2"]))
        self.run_from_chooser("kalderon")
        self.assertEqual((self.params()["scale"], self.params()["threads"]), (["integer"], ["2"]))

    def test_copy_link_carries_a_pace_and_falls_back_to_a_field(self):
        self.open("run=lektor&file=text03.tp")
        self.key("ArrowDown")
        self.settled()
        self.browser.command("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
                             origin=self.base.rsplit("/site/", 1)[0])
        self.browser.evaluate("document.getElementById('copy-link').click()")
        self.browser.wait_for("document.getElementById('status').textContent.includes('copied')", what="the copy")
        copied = self.browser.evaluate("navigator.clipboard.readText()", await_promise=True)
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(copied).query)
        self.assertEqual(query["keys"], ["Down"])
        self.assertEqual(query["pace"], ["400"])
        # A browser that refuses the clipboard: the link is shown, selected, to copy by hand.
        self.browser.evaluate("navigator.clipboard.writeText = () => Promise.reject(new Error('refused'))")
        self.browser.evaluate("document.getElementById('copy-link').click()")
        self.browser.wait_for("document.getElementById('link-text')", what="the link's field")
        self.assertEqual(self.browser.evaluate("document.getElementById('link-text').value"), copied)
        # A page that runs nothing (a program it does not have) gives its address as it is.
        self.browser.navigate(self.base + "index.html?run=doom")
        self.browser.wait_for("document.getElementById('status').textContent.includes('doom')", what="the notice")
        self.browser.evaluate("navigator.clipboard.writeText = () => Promise.reject(new Error('refused'))")
        self.browser.evaluate("document.getElementById('copy-link').click()")
        self.browser.wait_for("document.getElementById('link-text')", what="the link's field")
        self.assertEqual(self.browser.evaluate("document.getElementById('link-text').value"),
                         self.base + "index.html?run=doom")

    def test_copy_link_of_a_session_longer_than_a_link_says_where_it_stops(self):
        self.open("run=lektor&file=text03.tp")
        # 25,000 keys (125,000 characters): given without a request to the server, which
        # refuses an address that long.
        self.browser.evaluate("history.replaceState(null, '', '?run=lektor&file=text03.tp&keys=' + "
                              "Array(25000).fill('Down').join('%20')); dispatchEvent(new PopStateEvent('popstate'))")
        self.browser.wait_for("pc.link.broken", what="the link given up")
        self.browser.evaluate("navigator.clipboard.writeText = () => Promise.resolve()")
        self.browser.evaluate("document.getElementById('copy-link').click()")
        self.browser.wait_for("document.getElementById('status').textContent.includes('copied')", what="the copy")
        self.assertIn("the first 20000 keys", self.browser.evaluate("document.getElementById('status').textContent"))

    def test_run_pushes_history_and_back_returns(self):
        self.open("run=lektor&file=text03.tp")
        self.key("ArrowDown")
        self.settled()
        before = self.browser.evaluate("location.href")
        self.run_from_chooser("kalderon")
        self.assertIn("run=kalderon", self.browser.evaluate("location.search"))
        self.browser.evaluate("history.back()")
        self.browser.wait_for("pc.program === 'lektor' && pc.scriptDone", what="lektor again")
        self.assertEqual(self.browser.evaluate("location.href"), before)
        shot = os.path.join(self.folder, "back.png")
        support.pcrun("lektor", ["text03.tp"], "Down", shot=shot)
        self.canvas_becomes(shot, "lektor after Back")
        # A start link of the introduction is a run of its own too.
        self.browser.evaluate("document.querySelector('#intro nav a[href*=meshview]').click()")
        self.browser.wait_for("pc.program === 'meshview'", what="meshview")
        self.browser.evaluate("pc.askBeforeLeaving = false; history.back()")  # no question, should it leave
        self.browser.wait_for("pc.program === 'lektor' && pc.scriptDone", what="lektor after the start link")
        self.assertEqual(self.browser.evaluate("location.href"), before)


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
