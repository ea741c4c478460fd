"""What the page tests share: the site and the native programs, pictures compared with
pcrun's, and a copy of the site served by a server the test can stop."""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

SITE = NATIVE_BIN = None


def setup(argv, doc):
    """Takes SITE and NATIVE_BIN from argv; returns the rest for unittest."""
    global SITE, NATIVE_BIN
    if len(argv) < 3:
        print(doc, file=sys.stderr)
        sys.exit(2)
    SITE, NATIVE_BIN = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    return [argv[0]] + argv[3:]


def temp_folder(test, prefix):
    """A temporary folder of the test's own, removed when the test ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


def run(doc):
    """Runs the test file's tests with SITE and NATIVE_BIN from the command line; returns the
    exit code."""
    argv = setup(sys.argv, doc)
    program = unittest.main(module="__main__", argv=argv, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


# Compares a picture of the page (the canvas, or a shot of the script) with a PNG given as
# base64: null when equal, else what differs.
COMPARE = r"""
(async (png, source) => {
    const bytes = Uint8Array.from(atob(png), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: "image/png"}),
        {colorSpaceConversion: "none", premultiplyAlpha: "none"});
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const x = c.getContext("2d");
    x.drawImage(bitmap, 0, 0);
    const want = x.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let got, width, height;
    if (source === "canvas") {
        const s = document.getElementById("screen");
        width = s.width; height = s.height;
        got = s.getContext("2d").getImageData(0, 0, width, height).data;
    } else {
        const shot = pc.shots[source];
        if (!shot) return "no shot " + source;
        width = shot.width; height = shot.height; got = shot.data;
    }
    if (width !== bitmap.width || height !== bitmap.height)
        return "size " + width + "x" + height + ", pcrun's " + bitmap.width + "x" + bitmap.height;
    let differ = 0, first = -1;
    for (let i = 0; i < want.length; i += 4) {
        if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
            if (first < 0) first = i / 4;
            differ++;
        }
    }
    return differ ? differ + " pixels differ, the first at " + (first % width) + "," + Math.floor(first / width) : null;
})
"""


def pcrun(program, args, script, shot=None):
    """Runs pcrun --display none with `script`; returns its exit code."""
    command = [os.path.join(NATIVE_BIN, "pcrun"), "--display", "none", "--timeout", "30", "--keys", script]
    if shot:
        command += ["--shot", shot]
    r = subprocess.run(command + ["--", program] + args, cwd=NATIVE_BIN,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    return r.returncode


def png_base64(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()


def compare_base64(browser, b64, source="canvas"):
    """The page's picture against a PNG given as base64: None when equal, else what differs."""
    return browser.evaluate("%s(%r, %r)" % (COMPARE, b64, source), await_promise=True)


def compare(browser, png, source="canvas"):
    """The page's picture against the PNG file `png`, as compare_base64."""
    return compare_base64(browser, png_base64(png), source)


def canvas_difference_within(browser, png, timeout):
    """Compares the canvas with the PNG file `png` until they are equal or `timeout` seconds
    have gone by (a picture may still be drawing, a cursor blinking): None when they became
    equal, else the last difference."""
    deadline = time.monotonic() + timeout
    difference = None
    while time.monotonic() < deadline:
        difference = compare(browser, png)
        if difference is None:
            return None
        time.sleep(0.05)
    return difference


def open_page(browser, url, what="the first picture"):
    """Navigates to `url` and waits for the page's first picture."""
    browser.navigate(url)
    browser.wait_for("window.pc && pc.frames > 0", what=what)


def key(browser, code, key=None, text=None, modifiers=0, repeat=False, up=True, commands=None):
    """A key pressed (a keyDown with `text`, else a rawKeyDown) and, with `up`, released, as
    DevTools input events; `key` is the code unless given."""
    key = key or code
    params = dict(type="rawKeyDown" if text is None else "keyDown", code=code, key=key, modifiers=modifiers)
    if repeat:
        params["autoRepeat"] = True
    if text is not None:
        params["text"] = text
    if commands:
        params["commands"] = commands
    browser.command("Input.dispatchKeyEvent", **params)
    if up:
        browser.command("Input.dispatchKeyEvent", type="keyUp", code=code, key=key, modifiers=modifiers)


def address_keys(browser, program_moment=0.5):
    """The key script of the page's address once it holds every key the program took: after
    `program_moment` seconds for the program to take the keys given, the address (rewritten
    a moment after each key) is waited for until it equals the keys taken."""
    time.sleep(program_moment)
    browser.wait_for("(new URLSearchParams(location.search).get('keys') || '') === pc.link.script",
                     what="the address to hold every key taken")
    return browser.evaluate("pc.link.script")


def exceptions(browser):
    """What the page threw and nobody caught since it was opened: the descriptions of the
    Runtime.exceptionThrown events the browser has sent."""
    browser.evaluate("0")  # takes in the events sent so far
    out = []
    for e in browser.events:
        if e.get("method") == "Runtime.exceptionThrown":
            d = e["params"]["exceptionDetails"]
            out.append(d.get("exception", {}).get("description") or d.get("text", ""))
    return out


def centre(browser, selector):
    """The centre of the element `selector` in the page's coordinates."""
    return browser.evaluate("""(() => {
        const r = document.querySelector(%r).getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    })()""" % selector)


def touch(browser, selector, hold=0.0):
    """A touch on the element `selector`, held for `hold` seconds."""
    x, y = centre(browser, selector)
    browser.command("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    if hold:
        time.sleep(hold)
    browser.command("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def codepage():
    """The DOS code page as pc/model/codepage.tsv has it (byte, U+code point, name): a list of
    (byte, character) in the file's order."""
    table = []
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pc", "model", "codepage.tsv"),
              encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2 and fields[1].startswith("U+"):
                table.append((int(fields[0], 16), chr(int(fields[1][2:], 16))))
    return table


class SiteCopy:
    """The site copied into a temporary folder and served there; stop() ends the server, so
    nothing answers at its port."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="pc-web-site-")
        self.site = os.path.join(self.folder, "site")
        shutil.copytree(SITE, self.site)
        self.server, base = cdp.serve(self.folder)
        # A browser that leaves a load half read (a page going offline) is no error here.
        self.server.handle_error = lambda request, address: None
        self.base = base + "site/"

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def close(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
