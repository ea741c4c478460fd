"""The page in headless Chromium: its canvas against pcrun's PNG shots of the same key script.

    page_test.py SITE NATIVE_BIN [TEST ...]

SITE is the page's folder (build-web/site), NATIVE_BIN the native build's programs and pcrun.
Each test plays a key script in the page (&keys=) or types it through DevTools input events,
and compares the pixels with what pcrun --display none shows of the same script.
"""
import base64
import json
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402

# The picture as #view shows it against a PNG reduced (or enlarged) to #view's size by area
# averaging: the mean and the largest difference of a pixel (the largest of its channels).
AREA_COMPARE = r"""
(async (png) => {
    const bytes = Uint8Array.from(atob(png), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: "image/png"}),
        {colorSpaceConversion: "none", premultiplyAlpha: "none"});
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const x = c.getContext("2d");
    x.drawImage(bitmap, 0, 0);
    const sw = bitmap.width, sh = bitmap.height;
    const src = x.getImageData(0, 0, sw, sh).data;
    const view = document.getElementById("view");
    const W = view.width, H = view.height;
    const got = view.getContext("2d").getImageData(0, 0, W, H).data;
    // Area weights along one axis: for each output pixel, the source pixels it covers.
    const weights = (n, N) => {
        const out = [];
        for (let i = 0; i < N; ++i) {
            const a = i * n / N, b = (i + 1) * n / N, taps = [];
            for (let j = Math.floor(a); j < Math.ceil(b); ++j) {
                const w = Math.min(b, j + 1) - Math.max(a, j);
                if (w > 1e-9) taps.push([j, w / (b - a)]);
            }
            out.push(taps);
        }
        return out;
    };
    const wx = weights(sw, W), wy = weights(sh, H);
    const rows = new Float32Array(sh * W * 3);
    for (let y = 0; y < sh; ++y) for (let X = 0; X < W; ++X) for (let k = 0; k < 3; ++k) {
        let v = 0;
        for (const [j, w] of wx[X]) v += w * src[(y * sw + j) * 4 + k];
        rows[(y * W + X) * 3 + k] = v;
    }
    let sum = 0, worst = 0, n = 0;
    for (let Y = 0; Y < H; ++Y) for (let X = 0; X < W; ++X) {
        let e = 0;
        for (let k = 0; k < 3; ++k) {
            let v = 0;
            for (const [j, w] of wy[Y]) v += w * rows[(j * W + X) * 3 + k];
            e = Math.max(e, Math.abs(v - got[(Y * W + X) * 4 + k]));
        }
        sum += e; n++; worst = Math.max(worst, e);
    }
    return {width: W, height: H, mean: sum / n, worst};
})
"""


def dos_text(text):
    """`text` in the DOS code page."""
    table = {}
    for byte, char in support.codepage():
        table.setdefault(char, byte)
    return bytes(ord(c) if c < "\x80" else table[c] for c in text)


class PageTest(unittest.TestCase):
    browser = server = base = None

    @classmethod
    def setUpClass(cls):
        # The page's build folder: the page in site/, the engine's benchmark module in bench/.
        cls.server, cls.base = cdp.serve(os.path.dirname(os.path.abspath(support.SITE)))
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()

    def setUp(self):
        self.folder = support.temp_folder(self, "pc-web-shots-")

    def open(self, program, file=None, args=None, keys=None):
        q = {"run": program}
        if file:
            q["file"] = file
        if args:
            q["args"] = args
        if keys is not None:
            q["keys"] = keys
        support.open_page(self.browser,
                          self.base + "site/index.html?" + urllib.parse.urlencode(q, quote_via=urllib.parse.quote))

    def shot(self, name):
        return os.path.join(self.folder, name + ".png")

    def assert_same(self, png, source):
        difference = support.compare(self.browser, png, source)
        self.assertIsNone(difference, "%s against pcrun's %s" % (source, os.path.basename(png)))

    def assert_canvas_becomes(self, png, timeout=20):
        """The canvas shows pcrun's picture within `timeout` (the text cursor blinks)."""
        difference = support.canvas_difference_within(self.browser, png, timeout)
        if difference is not None:
            self.fail("the canvas against pcrun's %s: %s" % (os.path.basename(png), difference))

    def scripted(self, program, script, shots, file=None, args=None):
        """Plays `script` (with {name} for each shot's file) in pcrun and in the page; every
        shot of the page equals pcrun's, and the canvas at the end equals the last one."""
        names = {n: self.shot(n) for n in shots}
        text = script.format(**names)
        argv = ([file] if file else []) + (args.split() if args else [])
        support.pcrun(program, argv, text)
        for n, path in names.items():
            self.assertTrue(os.path.exists(path), "pcrun made no " + n)
        self.open(program, file, args, text)
        self.browser.wait_for("pc.scriptDone || pc.ended !== null", timeout=30, what="the script's end")
        for n, path in names.items():
            self.browser.wait_for("pc.shots[%r]" % path, what="the page's shot " + n)
            self.assert_same(path, path)
        return names

    # --- the key script, as pcrun plays it ---

    def test_kalderon_help_picture_zoom_and_coordinates(self):
        names = self.scripted("kalderon",
                              "shot:{help} F4 shot:{picture} PgUp PgUp Right Enter shot:{zoom} Tab shot:{tab}",
                              ["help", "picture", "zoom", "tab"])
        self.assert_canvas_becomes(names["tab"])

    def test_kalderon_view_from_the_command_line(self):
        self.scripted("kalderon", "F4 shot:{view}", ["view"], args="-0.8 -0.6 0.1 0.25")

    def test_meshview_turning_torus_at_two_retraces(self):
        self.scripted("meshview", "frame:41 shot:{early} frame:80 shot:{late} poll:1 Esc", ["early", "late"],
                      file="torus.asc")

    def test_lektor_page_and_box(self):
        names = self.scripted("lektor", "Down Down shot:{page} Enter shot:{box}", ["page", "box"],
                              file="text03.tp")
        self.assert_canvas_becomes(names["box"])

    def test_lektor_opens_dos_names_ignoring_case(self):
        """A name that differs from the file's only in case opens it, in the page as natively."""
        self.scripted("lektor", "Down shot:{page} Esc", ["page"], file="TEXT03.TP")
        self.browser.wait_for("pc.ended === 0", what="lektor's end by Esc (the file opened)")

    def test_json_and_pgm_shots_are_pcruns(self):
        for program, file, script in [("lektor", "text03.tp", "Enter shot:%s"),
                                      ("meshview", "torus.asc", "frame:41 shot:%s poll:1 Esc")]:
            for ending in (".json", ".pgm"):
                if program == "lektor" and ending == ".pgm":
                    continue  # a .pgm shot needs a graphics mode
                path = os.path.join(self.folder, program + ending)
                support.pcrun(program, [file], script % path)
                self.open(program, file, keys=script % path)
                self.browser.wait_for("pc.shots[%r]" % path, what="the page's " + ending + " shot")
                got = base64.b64decode(self.browser.evaluate("""(() => {
                    const b = pc.shots[%r].bytes;
                    let t = "";
                    for (let i = 0; i < b.length; i += 8192) t += String.fromCharCode(...b.subarray(i, i + 8192));
                    return btoa(t);
                })()""" % path))
                with open(path, "rb") as f:
                    self.assertEqual(got, f.read(), program + ending)

    def test_tutormenu_runs_lektor_and_comes_back(self):
        names = self.scripted("tutormenu", "Down Down Enter Down shot:{lektor} Esc Down shot:{menu}",
                              ["lektor", "menu"])
        self.assert_canvas_becomes(names["menu"])

    # --- typed on the keyboard, through DevTools input events ---

    def key(self, code, key=None, modifiers=0, text=None, repeat=False, up=True):
        support.key(self.browser, code, key, text, modifiers, repeat, up)

    def test_typed_keys_reach_the_same_screens(self):
        support.pcrun("kalderon", [], "F4 PgUp Enter shot:%s" % self.shot("zoomed"))
        self.open("kalderon")
        self.key("F4")
        self.key("PageUp")
        self.key("Enter", "Enter", text="\r")
        self.assert_canvas_becomes(self.shot("zoomed"))

        # meshview's prompt: a name typed as characters; the wire frame turns on the real clock.
        self.open("meshview")
        self.browser.wait_for("document.title.includes('text')", what="the prompt")
        for ch in "torus.asc":
            self.key("Key" + ch.upper() if ch.isalpha() else "Period", ch, text=ch)
        self.key("Enter", "Enter", text="\r")
        self.browser.wait_for("document.title.includes('640')", what="the wire frame")

    def test_held_keys_count_from_their_next_press(self):
        support.pcrun("lektor", ["text03.tp"], "Down Down Down shot:%s" % self.shot("three"))
        self.open("lektor", file="text03.tp")
        # Repeats of a Down held since before the page had the keyboard: nothing.
        for _ in range(4):
            self.key("ArrowDown", repeat=True, up=False)
        self.key("ArrowDown", up=False)  # pressed here: a press, and its repeats too
        self.key("ArrowDown", repeat=True, up=False)
        self.key("ArrowDown", repeat=True)
        self.assert_canvas_becomes(self.shot("three"))

    def test_browser_keys_are_kept_from_the_browser(self):
        self.open("lektor", file="text03.tp")
        kept = self.browser.evaluate("""(() => {
            const codes = ["F5", "F11", "Backspace", "Tab", "ArrowLeft", "F1"];
            return codes.map(code => {
                const e = new KeyboardEvent("keydown", {code, key: code, cancelable: true, bubbles: true,
                                                        altKey: code === "ArrowLeft"});
                document.dispatchEvent(e);
                return e.defaultPrevented;
            });
        })()""")
        self.assertEqual(kept, [True] * 6)

    # --- the key bar, by mouse and by touch ---

    def click(self, selector):
        x, y = support.centre(self.browser, selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.command("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def touch(self, selector):
        support.touch(self.browser, selector)

    def test_key_bar_by_clicks_and_touches(self):
        support.pcrun("lektor", ["text03.tp"], "Down Down Enter shot:%s" % self.shot("box"))
        self.browser.command("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        try:
            self.open("lektor", file="text03.tp")
            self.browser.wait_for("pc.frames > 0")
            self.click("#keybar [data-code=ArrowDown]")
            self.touch("#keybar [data-code=ArrowDown]")
            self.click("#keybar [data-code=Enter]")
            self.assert_canvas_becomes(self.shot("box"))
        finally:
            self.browser.command("Emulation.setTouchEmulationEnabled", enabled=False)

        # Shift latched and F4 on kalderon's help screen: the mode list's page for S-F4.
        support.pcrun("kalderon", [], "S-F4 shot:%s" % self.shot("shift"))
        self.open("kalderon")
        self.click("#keybar [data-latch=shift]")
        self.click("#keybar [data-code=F4]")
        self.assert_canvas_becomes(self.shot("shift"))

    def focused(self):
        return self.browser.evaluate("document.activeElement && document.activeElement.id")

    def test_the_keyboard_goes_back_to_the_picture(self):
        support.pcrun("lektor", ["text03.tp"], "Down shot:%s" % self.shot("down"))
        # The page has the focus, as a window in front does (focus events come).
        self.browser.command("Emulation.setFocusEmulationEnabled", enabled=True)
        self.addCleanup(self.browser.command, "Emulation.setFocusEmulationEnabled", enabled=False)
        self.open("lektor", file="text03.tp")
        self.assertEqual(self.focused(), "screen")
        self.assertEqual(self.browser.evaluate("document.getElementById('screen').getAttribute('aria-label')"),
                         self.browser.evaluate("document.title"))
        # A field has the keyboard: a hint says how to give it back.
        self.browser.evaluate("document.getElementById('args').focus()")
        self.assertFalse(self.browser.evaluate("document.getElementById('focus-hint').hidden"))
        self.assertIn("click the picture", self.browser.evaluate("document.getElementById('focus-hint').textContent"))
        # Enter in the field runs; the picture has the keyboard again and Down reaches lektor.
        runs = self.browser.evaluate("pc.runs")
        self.key("Enter", "Enter", text="\r")
        self.browser.wait_for("pc.runs === %d && pc.frames > 0" % (runs + 1), what="the run of the form")
        self.assertEqual(self.focused(), "screen")
        self.assertTrue(self.browser.evaluate("document.getElementById('focus-hint').hidden"))
        self.browser.wait_for("document.title.startsWith('lektor')")
        time.sleep(0.2)
        self.key("ArrowDown")
        self.assert_canvas_becomes(self.shot("down"))
        # A choice from the program list, and the page's buttons, leave it with the picture.
        self.browser.evaluate("""(() => {
            const p = document.getElementById('program');
            p.focus();
            p.value = 'meshview';
            p.dispatchEvent(new Event('change', {bubbles: true}));
        })()""")
        self.assertEqual(self.focused(), "screen")
        for button in ("#shot", "#sound", "#sound", "#fullscreen"):
            self.click(button)
            self.assertEqual(self.focused(), "screen", button)
        # Full screen shows the picture alone (no header, no key bar with a mouse).
        self.browser.wait_for("document.fullscreenElement")
        self.assertEqual(self.browser.evaluate(
            "[...document.querySelectorAll('header, #keybar')].map(e => getComputedStyle(e).display)"), ["none", "none"])
        self.browser.evaluate("document.exitFullscreen()", await_promise=True)
        # Ctrl-F12 leaves the picture; Tab walks the controls, Add file among them.
        self.key("F12", modifiers=2)
        self.assertEqual(self.focused(), "program")
        walked = []
        for _ in range(4):
            self.key("Tab")
            walked.append(self.focused())
        self.assertEqual(walked, ["file", "args", "run", "add-file"])
        self.key("Escape")
        self.assertEqual(self.focused(), "screen")

    def test_shots_and_recordings_are_named_and_counted_as_the_windows(self):
        self.open("kalderon")
        self.browser.evaluate("localStorage.clear()")
        downloads = self.browser.downloads

        def saved(name):
            self.browser.wait_for("document.getElementById('status').textContent.includes(%r)" % (name + " saved"),
                                  what="the status of " + name)
            deadline = time.monotonic() + 10
            while not os.path.exists(os.path.join(downloads, name)) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(os.path.join(downloads, name)), name + " in the test's downloads")

        self.key("F12")
        saved("kalderon-001.png")
        self.click("#record")
        self.assertEqual(self.browser.evaluate("document.getElementById('record').textContent"), "Stop")
        self.key("F4")
        self.click("#record")
        self.assertEqual(self.browser.evaluate("document.getElementById('record').textContent"), "Record")
        saved("kalderon-001.gif")
        self.click("#shot")
        saved("kalderon-002.png")
        # The numbers are kept across visits; a shot of lektor under the menu is lektor's.
        self.open("kalderon")
        self.key("F12")
        saved("kalderon-003.png")
        self.open("tutormenu", keys="Down Down Enter")
        self.browser.wait_for("pc.scriptDone && pc.stack.length === 2 && pc.frames > 0", what="lektor under the menu")
        self.key("F12")
        saved("lektor-001.png")

    def test_the_bell_sounds_once_the_page_may_and_not_when_muted(self):
        self.open("kalderon", keys="F4")
        self.browser.evaluate("localStorage.removeItem('pc.muted')")
        self.browser.wait_for("pc.sound.rung >= 1", what="the beep at the drawing's end")
        self.assertEqual(self.browser.evaluate("pc.sound.sounded"), 0)  # no gesture yet: silent
        self.open("kalderon")
        self.click("#screen")  # a gesture: sound may start
        self.browser.wait_for("pc.frames > 0")
        self.key("F4")
        self.browser.wait_for("pc.sound.sounded >= 1", what="a beep through Web Audio")
        # Muted, and still muted after a reload.
        self.click("#sound")
        self.assertEqual(self.browser.evaluate("document.getElementById('sound').getAttribute('aria-pressed')"), "true")
        self.open("kalderon")
        self.assertTrue(self.browser.evaluate("pc.sound.muted"))
        self.click("#screen")
        self.key("F4")
        self.browser.wait_for("pc.sound.rung >= 1")
        self.assertEqual(self.browser.evaluate("pc.sound.sounded"), 0)
        self.browser.evaluate("localStorage.removeItem('pc.muted')")

    def test_the_landing_names_the_programs_and_starts_each(self):
        self.open("kalderon")
        self.assertIn("Mandelbrot", self.browser.evaluate("document.getElementById('intro').textContent"))
        icon = self.browser.evaluate("""(async () => {
            const r = await fetch(document.querySelector('link[rel=icon]').href);
            return [r.status, r.headers.get('Content-Type')];
        })()""", await_promise=True)
        self.assertEqual(icon[0], 200)
        links = self.browser.evaluate("[...document.querySelectorAll('#intro nav a')].map(a => a.textContent)")
        self.assertEqual(len(links), 5)
        support.pcrun("kalderon", [], "F4 PgUp PgUp PgUp Left Left Up Enter shot:%s" % self.shot("tour"))
        for i, program in enumerate(["kalderon", "meshview", "lektor", "tutormenu", "kalderon"]):
            runs = self.browser.evaluate("pc.runs")
            self.browser.evaluate("document.querySelectorAll('#intro nav a')[%d].click()" % i)
            self.browser.wait_for("pc.runs === %d && pc.program === %r && pc.frames > 0" % (runs + 1, program))
            self.assertEqual(self.focused(), "screen")
        self.assert_canvas_becomes(self.shot("tour"))
        # Hidden, it stays hidden at the next visit.
        self.click("#intro-hide")
        self.open("kalderon")
        self.assertTrue(self.browser.evaluate("document.getElementById('intro').hidden"))
        self.browser.evaluate("localStorage.removeItem('pc.intro')")

    def test_kernels_match_the_plain_loop(self):
        self.browser.navigate(self.base + "bench/page_bench.html?check")
        self.browser.wait_for("window.results", timeout=60, what="the kernels' counts")
        differ = self.browser.evaluate("window.results.differ")
        self.assertGreaterEqual(len(differ), 4)
        self.assertEqual([d for d in differ if d[2] != 0], [])

    # --- recordings ---

    def test_recording_keeps_the_pictures_shown(self):
        support.pcrun("kalderon", [], "F4 shot:%s" % self.shot("picture"))
        self.open("kalderon")
        self.browser.wait_for("window.PcGifRecording", what="the recorder")
        self.key("F5", modifiers=2 | 8)  # Ctrl-Shift-F5 starts a recording
        self.key("F4")
        self.assert_canvas_becomes(self.shot("picture"))
        self.key("F5", modifiers=2 | 8)
        self.browser.wait_for("pc.downloads.some(d => d.name.endsWith('.gif'))", what="the recording")
        # The help screen (640 x 400) centred in the largest picture; the last frame is the
        # finished picture.
        last = self.browser.evaluate("""(async () => {
            const gif = pc.downloads.find(d => d.name.endsWith('.gif')).blob;
            const decoder = new ImageDecoder({data: gif.stream(), type: "image/gif"});
            await decoder.tracks.ready;
            await decoder.completed;
            const count = decoder.tracks.selectedTrack.frameCount;
            const frame = (await decoder.decode({frameIndex: count - 1})).image;
            const c = new OffscreenCanvas(frame.displayWidth, frame.displayHeight);
            c.getContext("2d").drawImage(frame, 0, 0);
            const blob = await c.convertToBlob({type: "image/png"});
            const bytes = new Uint8Array(await blob.arrayBuffer());
            let text = "";
            for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
            return {count, width: frame.displayWidth, height: frame.displayHeight, png: btoa(text)};
        })()""", await_promise=True)
        self.assertGreaterEqual(last["count"], 2)
        self.assertEqual((last["width"], last["height"]), (640, 480))
        self.assertIsNone(support.compare_base64(self.browser, last["png"]))

        # F12: a PNG of the screen, the canvas that equals pcrun's picture.
        self.key("F12")
        self.browser.wait_for("pc.downloads.some(d => d.name.endsWith('.png'))", what="the screenshot")
        png = self.browser.evaluate("""(async () => {
            const bytes = new Uint8Array(await pc.downloads.find(d => d.name.endsWith('.png')).blob.arrayBuffer());
            let text = "";
            for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
            return btoa(text);
        })()""", await_promise=True)
        self.assertIsNone(support.compare_base64(self.browser, png), "the F12 picture against the canvas")

    # --- the picture on the page ---

    def test_scaling_keeps_every_pixel(self):
        """At sizes where dropping pixels loses strokes (a 1024 x 768 picture at 904 x 678,
        at 797 x 598, on a HiDPI screen; a text mode enlarged 1.41 times) the picture shown
        reads as pcrun's reduced by area averaging: a dropped one-pixel stroke would differ
        by more than 127 at its place."""
        support.pcrun("kalderon", [], "C-F7 PgUp PgUp Tab shot:%s" % self.shot("big"))
        support.pcrun("lektor", ["text03.tp"], "shot:%s" % self.shot("text"))
        # The room of a returning visitor, who has hidden the introduction.
        self.open("kalderon")
        self.browser.evaluate("localStorage.setItem('pc.intro', 'hidden')")
        self.addCleanup(self.browser.evaluate, "localStorage.removeItem('pc.intro')")
        cases = [(1280, 800, 1, "kalderon", "C-F7 PgUp PgUp Tab", "big", (904, 678)),
                 (960, 720, 1, "kalderon", "C-F7 PgUp PgUp Tab", "big", (797, 598)),
                 (1280, 800, 2, "kalderon", "C-F7 PgUp PgUp Tab", "big", (1808, 1356)),
                 (1280, 800, 1, "lektor", "", "text", (904, 678))]
        try:
            for width, height, ratio, program, keys, shot, size in cases:
                self.browser.command("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                     deviceScaleFactor=ratio, mobile=False)
                self.open(program, file="text03.tp" if program == "lektor" else None, keys=keys)
                self.browser.wait_for("pc.scriptDone")
                self.assert_canvas_becomes(self.shot(shot))
                self.browser.wait_for("document.getElementById('view').width === %d" % size[0])
                r = self.browser.evaluate("%s(%r)" % (AREA_COMPARE, support.png_base64(self.shot(shot))),
                                          await_promise=True)
                where = "%s at %dx%d (device scale %d)" % (program, width, height, ratio)
                self.assertEqual((r["width"], r["height"]), size, where)
                self.assertLess(r["worst"], 100, where)
                self.assertLess(r["mean"], 3, where)
            # ?scale=integer: whole multiples only (1:1 here, the picture smaller than the room).
            self.browser.command("Emulation.setDeviceMetricsOverride", width=1280, height=800,
                                 deviceScaleFactor=2, mobile=False)
            self.browser.navigate(self.base + "site/index.html?run=kalderon&scale=integer&keys=" +
                                  urllib.parse.quote("C-F7 PgUp PgUp Tab"))
            self.browser.wait_for("pc.scriptDone && document.getElementById('view').width === 1024")
            r = self.browser.evaluate("%s(%r)" % (AREA_COMPARE, support.png_base64(self.shot("big"))),
                                      await_promise=True)
            self.assertEqual(r["worst"], 0)
            self.browser.navigate(self.base + "site/index.html?run=kalderon&scale=wide")
            self.browser.wait_for("document.getElementById('status').textContent.includes('?scale=wide')")
        finally:
            self.browser.command("Emulation.clearDeviceMetricsOverride")

    def test_scaling_follows_the_room_the_page_leaves(self):
        # The page around the picture takes more room at times: the picture stays whole in less.
        self.browser.command("Emulation.setFocusEmulationEnabled", enabled=True)  # the hint shows
        self.addCleanup(self.browser.command, "Emulation.setFocusEmulationEnabled", enabled=False)
        self.open("kalderon", keys="F4")
        inside = """(() => {
            const s = document.getElementById('stage').getBoundingClientRect();
            const v = document.getElementById('view').getBoundingClientRect();
            return v.top >= s.top - 0.5 && v.bottom <= s.bottom + 0.5 && v.height > 0;
        })()"""
        self.assertTrue(self.browser.evaluate(inside))
        for what, act in (("the focus hint", "document.getElementById('args').focus()"),
                          ("a status of several lines", "document.getElementById('status').textContent = "
                                                        "'a long notice '.repeat(300)")):
            self.browser.evaluate(act)
            self.browser.wait_for(inside, timeout=2, what="the picture whole beside " + what)

    # --- the DOS folder, the end ---

    def test_dropped_file_opens_in_meshview(self):
        with open(os.path.join(support.NATIVE_BIN, "pyramid.asc"), "rb") as f:
            mesh = base64.b64encode(f.read()).decode()
        self.open("lektor", file="text01.tp")
        self.browser.evaluate("""(() => {
            const bytes = Uint8Array.from(atob(%r), c => c.charCodeAt(0));
            const t = new DataTransfer();
            t.items.add(new File([bytes], "mine.asc"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true, cancelable: true}));
        })()""" % mesh)
        self.browser.wait_for("pc.folder.has('mine.asc')", what="the dropped file")
        self.browser.wait_for("document.querySelector('#status button')", what="the offer to show it")
        self.browser.evaluate("document.querySelector('#status button').click()")
        self.browser.wait_for("pc.program === 'meshview'")
        self.browser.wait_for("document.title.includes('640')", what="the wire frame")

    def test_a_long_file_name_is_shortened_keeping_its_kind(self):
        self.addCleanup(self.browser.evaluate, "indexedDB.deleteDatabase('pc-page'), 0")
        with open(os.path.join(support.NATIVE_BIN, "pyramid.asc"), "rb") as f:
            mesh = f.read()
        self.open("lektor", file="text01.tp")
        self.drop({"a mesh whose name is longer than any folder of the page keeps, " * 2 + "x.asc": mesh})
        self.browser.wait_for("document.querySelector('#status button')", what="the offer to show it")
        name = self.browser.evaluate("[...pc.folder.keys()].find(n => n.startsWith('a mesh'))")
        self.assertLessEqual(len(name), 64)
        self.assertTrue(name.endswith(".asc"), name)
        self.assertEqual(self.browser.evaluate("document.querySelector('#status button').textContent"),
                         "Show it in meshview")

    def drop(self, files):
        """Drops {name: bytes} on the page at once."""
        self.browser.evaluate("""((files) => {
            const t = new DataTransfer();
            for (const [name, text] of Object.entries(files))
                t.items.add(new File([Uint8Array.from(atob(text), c => c.charCodeAt(0))], name));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true, cancelable: true}));
        })(%s)""" % json.dumps({n: base64.b64encode(b).decode() for n, b in files.items()}))

    def folder_bytes(self, name):
        return base64.b64decode(self.browser.evaluate("""(() => {
            const b = pc.folder.get(%r);
            let t = "";
            for (let i = 0; i < b.length; i += 8192) t += String.fromCharCode(...b.subarray(i, i + 8192));
            return btoa(t);
        })()""" % name))

    def test_own_files_last_and_arrive_in_the_dos_form(self):
        self.addCleanup(self.browser.evaluate, "indexedDB.deleteDatabase('pc-page'), 0")
        with open(os.path.join(support.NATIVE_BIN, "pyramid.asc"), "rb") as f:
            mesh = f.read()
        polish = "Zażółć gęślą jaźń\nŁódź\n".encode()
        binary = bytes(range(256)) + b"\n\r\n"
        self.open("lektor", file="text01.tp")
        # A highlight while dragging over the page.
        self.browser.evaluate("document.dispatchEvent(new DragEvent('dragenter', {bubbles: true}))")
        self.assertTrue(self.browser.evaluate("document.body.classList.contains('dragging')"))
        self.drop({"linux.txt": polish, "mac.asc": mesh.replace(b"\r\n", b"\r"), "bin.dat": binary})
        self.assertFalse(self.browser.evaluate("document.body.classList.contains('dragging')"))
        self.browser.wait_for("document.getElementById('status').textContent.includes('3 files')", what="the three files")
        status = self.status()
        self.assertIn("linux.txt: its line ends became CR LF; its UTF-8 became the DOS code page", status)
        self.assertIn("mac.asc: its line ends became CR LF", status)
        self.assertNotIn("bin.dat:", status)
        self.assertEqual(self.folder_bytes("linux.txt"), dos_text("Zażółć gęślą jaźń\r\nŁódź\r\n"))
        self.assertEqual(self.folder_bytes("mac.asc"), mesh)
        self.assertEqual(self.folder_bytes("bin.dat"), binary)
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('#status button').length"), 3)

        # After a reload: kept, listed with Remove; the mesh with Mac line ends draws as pcrun's.
        script = "frame:41 shot:%s poll:1 Esc" % self.shot("mesh")
        support.pcrun("meshview", ["pyramid.asc"], script)
        self.open("meshview", file="mac.asc", keys=script)
        self.browser.wait_for("pc.shots[%r]" % self.shot("mesh"), what="the mesh's shot")
        self.assert_same(self.shot("mesh"), self.shot("mesh"))
        listed = self.browser.evaluate("[...document.querySelectorAll('#folder-list li')].map(li => li.textContent)")
        for name in ("bin.datRemove", "linux.txtRemove", "mac.ascRemove", "torus.asc(sample)"):
            self.assertIn(name.replace("Remove", " Remove").replace("(sample)", " (sample)"), listed)
        self.browser.evaluate("document.querySelector('#folder-list button[aria-label=\"Remove bin.dat\"]').click()")
        self.browser.wait_for("document.getElementById('status').textContent.includes('bin.dat is gone')")
        self.open("lektor", file="linux.txt")
        self.browser.wait_for("pc.folder.has('linux.txt')")
        self.assertFalse(self.browser.evaluate("pc.folder.has('bin.dat')"))

    def test_own_files_many_are_all_within_reach(self):
        self.addCleanup(self.browser.evaluate, "indexedDB.deleteDatabase('pc-page'), 0")
        self.open("lektor", file="text01.tp")
        self.drop({"file%02d.txt" % i: b"x\r\n" for i in range(40)})
        self.browser.wait_for("document.getElementById('folder-count').textContent === '47'", what="the files")
        self.browser.evaluate("document.getElementById('folder').open = true")
        # The list stays in the window; scrolled to its end, the last Remove is there to press.
        reach = self.browser.evaluate("""(() => {
            const list = document.getElementById('folder-list');
            list.scrollTop = list.scrollHeight;
            const last = [...list.querySelectorAll('button')].pop();
            const r = last.getBoundingClientRect();
            return [list.getBoundingClientRect().bottom <= innerHeight,
                    document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === last];
        })()""")
        self.assertEqual(reach, [True, True])

    def test_own_files_dropped_while_a_program_starts(self):
        # The drop comes when the program's instance is made but has no DOS folder yet (its
        # module compiling slowly, as on a slow phone).
        self.addCleanup(self.browser.evaluate, "indexedDB.deleteDatabase('pc-page'), 0")
        script = self.browser.command("Page.addScriptToEvaluateOnNewDocument", source="""
            const instantiate = WebAssembly.instantiate;
            WebAssembly.instantiate = (...a) => new Promise(r => setTimeout(r, 400)).then(() => instantiate(...a));
            (function wait() {
                const mod = window.pc && pc.stack[0];
                if (!mod || !mod.FS || mod.FS.analyzePath('/dos').exists) return setTimeout(wait, 0);
                window.droppedEarly = true;
                const t = new DataTransfer();
                t.items.add(new File(["a text\\r\\n"], "early.txt"));
                document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true, cancelable: true}));
            })();""")
        self.addCleanup(self.browser.command, "Page.removeScriptToEvaluateOnNewDocument",
                        identifier=script["identifier"])
        self.open("lektor", file="text01.tp")
        self.assertTrue(self.browser.evaluate("window.droppedEarly"), "the drop came too late")
        self.browser.wait_for("document.getElementById('status').textContent.includes('early.txt is in')",
                              what="the file told")
        self.assertEqual(support.exceptions(self.browser), [])

    def test_program_end_is_told_and_offers_another_run(self):
        self.open("lektor", file="text03.tp", keys="Esc")
        self.browser.wait_for("pc.ended !== null", what="lektor's end")
        self.assertEqual(self.browser.evaluate("pc.ended"), 0)
        status = self.browser.evaluate("document.getElementById('status').textContent")
        self.assertIn("lektor ended with exit code 0", status)
        self.browser.evaluate("document.querySelector('#status button').click()")
        # The second run plays the script again and may end at once: it is counted.
        self.browser.wait_for("pc.runs === 2", what="the second run")

    def test_page_screenshot(self):
        """The whole page in Chromium, written to PC_PAGE_SCREENSHOT when that is set (the
        README's picture, docs/make_screenshots.sh)."""
        self.open("kalderon", keys="F4 PgUp PgUp PgUp Left Left Up")
        self.browser.wait_for("pc.scriptDone", what="the script's end")
        self.browser.wait_for("document.title.includes('640')")
        png = base64.b64decode(self.browser.command("Page.captureScreenshot", format="png")["data"])
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        path = os.environ.get("PC_PAGE_SCREENSHOT")
        if path:
            with open(path, "wb") as f:
                f.write(png)

    def status(self):
        return self.browser.evaluate("document.getElementById('status').textContent")

    def fetched(self):
        return self.browser.evaluate("performance.getEntriesByType('resource').map(e => e.name.split('/').pop())")

    def test_bad_link_is_told_and_names_ignore_case(self):
        self.open("lektor", file="text03.tp", keys="Down F99")
        self.browser.wait_for("pc.scriptDone", what="the script given up")
        self.assertIn("the key script cannot be played", self.status())
        # A program the page does not have: told, with the ones it has; nothing fetched.
        self.browser.navigate(self.base + "site/index.html?run=doom")
        self.browser.wait_for("document.getElementById('status').textContent.includes('doom')", what="the notice")
        self.assertIn('no program "doom"', self.status())
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('#status button').length"), 4)
        time.sleep(0.3)
        self.assertEqual([f for f in self.fetched() if f.endswith((".wasm", ".tp", ".asc")) or "doom" in f], [])
        self.open("LekTor", file="text03.tp")
        self.browser.wait_for("pc.program === 'lektor'")

    def test_reasons_in_words(self):
        self.open("lektor", file="nothere.txt")
        self.browser.wait_for("pc.ended !== null", what="lektor's end")
        self.assertIn("lektor ended with exit code 2 \u2014 lektor: run-time error 2: file not found: nothere.txt",
                      self.status())
        # The refusal of a text too large for lektor: the words it leaves on the screen.
        self.browser.evaluate("""(() => {
            const t = new DataTransfer();
            t.items.add(new File([new Uint8Array(3 << 20).map((_, i) => [97, 13, 10][i % 3])], "big.txt"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true, cancelable: true}));
        })()""")
        self.browser.wait_for("document.getElementById('status').textContent.includes('big.txt')",
                              what="the offer to show it")
        self.browser.evaluate("document.querySelector('#status button').click()")
        self.browser.wait_for("pc.ended === 1", what="the refusal")
        self.assertIn("lektor ended with exit code 1 \u2014 B\u0141AD: Plik za duzy", self.status())
        # A browser without full screen for a page (a phone's) says so, in words.
        self.browser.evaluate("Element.prototype.requestFullscreen = undefined; "
                              "document.getElementById('fullscreen').click()")
        self.browser.wait_for("document.getElementById('status').textContent.includes('full screen')")
        self.assertEqual(self.status(), "this browser shows no page in full screen")
        # kalderon fetches no file of the DOS folder; lektor only the one it shows.
        self.open("kalderon")
        self.assertEqual([f for f in self.fetched() if f.endswith((".tp", ".asc"))], [])
        self.open("lektor", file="text02.tp")
        self.assertEqual([f for f in self.fetched() if f.endswith((".tp", ".asc"))], ["text02.tp"])

    def test_a_module_that_fails_to_load_is_told_and_tried_again(self):
        # From the server, past the page's service worker (which would answer from its set).
        self.browser.command("Network.enable")
        self.browser.command("Network.setBypassServiceWorker", bypass=True)
        self.browser.command("Fetch.enable", patterns=[{"urlPattern": "*meshview.wasm*"}])
        try:
            self.browser.navigate(self.base + "site/index.html?run=meshview&file=torus.asc")
            # Every request for the module is answered 404 until the page gives up.
            deadline = time.monotonic() + 20
            answered = set()
            while not self.browser.evaluate("pc.ended !== null") and time.monotonic() < deadline:
                for e in self.browser.events:
                    if e.get("method") == "Fetch.requestPaused" and e["params"]["requestId"] not in answered:
                        answered.add(e["params"]["requestId"])
                        self.browser.command("Fetch.fulfillRequest", requestId=e["params"]["requestId"],
                                             responseCode=404, body="")
                time.sleep(0.02)
            self.assertTrue(answered, "the module's request was not seen")
            self.assertEqual(self.browser.evaluate("pc.ended"), 125)
            self.assertIn("meshview could not start: meshview.wasm could not be fetched: 404", self.status())
        finally:
            self.browser.command("Fetch.disable")
            self.browser.command("Network.setBypassServiceWorker", bypass=False)
            self.browser.command("Network.disable")
        self.browser.evaluate("document.querySelector('#status button').click()")  # Run again
        self.browser.wait_for("document.title.includes('640')", what="meshview's wire frame")

    def test_slow_link_shows_progress_and_a_file_address_says_how_to_serve(self):
        self.browser.command("Network.enable")
        self.browser.command("Network.setBypassServiceWorker", bypass=True)
        self.browser.command("Network.emulateNetworkConditions", offline=False, latency=100,
                             downloadThroughput=400 * 1024, uploadThroughput=100 * 1024)
        try:
            self.browser.navigate(self.base + "site/index.html?run=tutormenu")
            self.browser.wait_for("/loading tutormenu\\.(js|wasm): \\d+ KB of \\d+ KB/.test("
                                  "document.getElementById('status').textContent)", what="the progress line")
            self.assertIn("loading", self.browser.evaluate("document.title"))
            self.browser.wait_for("pc.frames > 0", timeout=30, what="the first picture")
        finally:
            self.browser.command("Network.emulateNetworkConditions", offline=False, latency=0,
                                 downloadThroughput=-1, uploadThroughput=-1)
            self.browser.command("Network.setBypassServiceWorker", bypass=False)
            self.browser.command("Network.disable")
        self.browser.navigate("file://" + os.path.join(support.SITE, "index.html"))
        self.browser.wait_for("document.getElementById('status').textContent.includes('served over http')")
        self.assertIn("./run web", self.status())
        self.assertIn("python3 -m http.server", self.status())

    def test_title_names_program_and_mode(self):
        self.open("kalderon", keys="F4")
        self.browser.wait_for("document.title === 'kalderon \u2014 640 \u00d7 480, 16 colours'",
                              what="the title of the picture")


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
