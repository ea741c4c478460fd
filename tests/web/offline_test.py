"""The page installed and offline: its manifest and service worker in headless Chromium.

    offline_test.py SITE NATIVE_BIN [TEST ...]

Each test serves a copy of SITE on a plain static server of its own (no special headers),
so it can stop the server or put another build's files there.
"""
import os
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402

MAKE_OFFLINE_SET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host", "web",
                                "offline", "make_offline_set.py")
WORKER_TEMPLATE = os.path.join(os.path.dirname(MAKE_OFFLINE_SET), "service_worker.js")

# Each program once, with a picture pcrun takes of the same script.
PROGRAMS = [
    ("kalderon", [], "F4 shot:{shot}"),
    ("meshview", ["torus.asc"], "frame:41 shot:{shot} poll:1 Esc"),
    ("lektor", ["text03.tp"], "Down Down shot:{shot}"),
    ("tutormenu", [], "Down Down Enter Down shot:{shot} Esc"),  # lektor, started by the menu
]

# Asks the worker for a newer build and says how that went: "redundant" when the new set
# was refused, "installed" when it waits, "none" when the build is unchanged.
UPDATE = r"""(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing || registration.waiting;
    if (!worker) return "none";
    if (worker.state === "installed" || worker.state === "redundant") return worker.state;
    return await new Promise(resolve => worker.addEventListener("statechange", () => {
        if (worker.state !== "installing") resolve(worker.state);
    }));
})()"""


class OfflineTest(unittest.TestCase):
    def setUp(self):
        self.site = support.SiteCopy()
        self.browser = cdp.Browser()
        self.shots = self.site.folder

    def tearDown(self):
        self.browser.close()
        self.site.close()

    def open(self, query=""):
        support.open_page(self.browser, self.site.base + "index.html" + query)

    def kept(self):
        """The worker controls the page and keeps the whole set."""
        self.browser.wait_for("navigator.serviceWorker.controller", what="the service worker")

    def run_program(self, program, args, script, name):
        """Plays `script` in pcrun and in the page; the page's shot equals pcrun's."""
        shot = os.path.join(self.shots, name + ".png")
        text = script.format(shot=shot)
        support.pcrun(program, args, text)
        self.assertTrue(os.path.exists(shot), "pcrun made no " + name)
        query = "?run=" + program + ("&file=" + args[0] if args else "") + "&keys=" + urllib.parse.quote(text)
        self.open(query)
        self.browser.wait_for("pc.shots[%r]" % shot, timeout=30, what=program + "'s shot")
        self.assertIsNone(support.compare(self.browser, shot, shot), program + " against pcrun")

    def test_every_program_runs_with_the_server_gone(self):
        self.open()
        self.kept()
        self.assertEqual(self.browser.command("Page.getInstallabilityErrors")["installabilityErrors"], [])
        self.site.stop()
        for program, args, script in PROGRAMS:
            self.run_program(program, args, script, program)

    def test_cross_origin_isolated_from_the_second_load_on(self):
        self.open()
        self.assertFalse(self.browser.evaluate("crossOriginIsolated"), "the plain server sends no headers")
        self.kept()
        self.open()
        self.assertTrue(self.browser.evaluate("crossOriginIsolated"))
        self.run_program("kalderon", [], "F4 shot:{shot}", "isolated")

    def test_a_page_without_service_workers_runs_as_before(self):
        self.browser.command("Page.addScriptToEvaluateOnNewDocument",
                             source="delete Navigator.prototype.serviceWorker;")
        self.run_program("kalderon", [], "F4 shot:{shot}", "plain")
        self.assertFalse(self.browser.evaluate("pcOffline.registered"))

    def make_build(self, wasm_extra):
        """Another build of kalderon in the served copy: its .js and .wasm changed (a custom
        section added to the .wasm), the worker made again. Returns the old .wasm's bytes."""
        js = os.path.join(self.site.site, "kalderon.js")
        wasm = os.path.join(self.site.site, "kalderon.wasm")
        with open(wasm, "rb") as f:
            old = f.read()
        with open(js, "a") as f:
            f.write("\n// another build\n")
        with open(wasm, "wb") as f:
            f.write(old + wasm_extra)
        subprocess.run([sys.executable, MAKE_OFFLINE_SET, self.site.site, WORKER_TEMPLATE], check=True)
        return old

    def version(self):
        return self.browser.evaluate("pcOffline.version")

    def test_a_new_build_replaces_the_whole_set_and_never_mixes(self):
        self.open()
        self.kept()
        first = self.version()
        # The server mid-update: the new build's .js and worker, the old .wasm.
        section = b"\x00\x06\x04pcv2" + b"2"
        old_wasm = self.make_build(section)
        wasm = os.path.join(self.site.site, "kalderon.wasm")
        with open(wasm, "wb") as f:
            f.write(old_wasm)
        self.assertEqual(self.browser.evaluate(UPDATE, await_promise=True), "redundant",
                         "a set with another build's .wasm is refused")
        self.open()
        self.assertEqual(self.version(), first)
        self.assertIsNone(self.browser.evaluate("document.getElementById('update')"))
        self.run_program("kalderon", [], "F4 shot:{shot}", "old")

        # The whole new build on the server: it waits, and the page says so.
        with open(wasm, "wb") as f:
            f.write(old_wasm + section)
        self.assertEqual(self.browser.evaluate(UPDATE, await_promise=True), "installed")
        self.browser.wait_for("document.getElementById('update')", what="the notice")
        self.assertEqual(self.browser.evaluate("document.getElementById('update').textContent"),
                         "A new version is ready \u2014 reload")
        self.assertEqual(self.version(), first, "the page goes on with its build until asked")
        self.browser.evaluate("document.querySelector('#update button').click()")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                if self.browser.evaluate("window.pcOffline && pcOffline.version") not in (None, first):
                    break
            except cdp.Failure:
                pass  # the page is between documents
            time.sleep(0.1)
        second = self.version()
        self.assertNotEqual(second, first)
        # The old build's files are gone: asked for by version, they are refused, not mixed.
        self.assertEqual(self.browser.evaluate("fetch('kalderon.wasm?v=%s').then(r => r.status)" % first,
                                               await_promise=True), 410)
        self.assertEqual(self.browser.evaluate("fetch('kalderon.wasm?v=%s').then(r => r.arrayBuffer())"
                                               ".then(b => b.byteLength)" % second, await_promise=True),
                         len(old_wasm) + len(section))
        self.run_program("kalderon", [], "F4 shot:{shot}", "new")


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
