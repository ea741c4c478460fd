"""kalderon with threads in the page: served cross-origin isolated (by the server's headers or
by the page's service worker), the page runs the threaded module, and every mode's picture
equals pcrun's at 1, 2 and 8 threads.

    threads_test.py SITE NATIVE_BIN [TEST ...]

SITE is the page's folder (build-web/site), NATIVE_BIN the native build's programs and pcrun.
"""
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_support as support  # noqa: E402

# Every mode of the explorer's table, chosen in turn over the picture before (F1 .. F10,
# Shift and Ctrl with them), each picture drawn to its end.
MODE_KEYS = (["F%d" % n for n in range(1, 11)] + ["S-F%d" % n for n in range(1, 11)] +
             ["C-F%d" % n for n in range(1, 11)])


class ThreadsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = os.path.dirname(os.path.abspath(support.SITE))
        cls.isolated, cls.isolated_base = cdp.serve(folder, isolated=True)
        cls.plain, cls.plain_base = cdp.serve(folder)
        cls.browser = cdp.Browser(timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.isolated.shutdown()
        cls.plain.shutdown()

    def open(self, base, query):
        support.open_page(self.browser,
                          base + "site/index.html?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote))

    def modules(self):
        """The program modules the page has loaded, by file name."""
        names = self.browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)")
        return sorted({urllib.parse.urlparse(n).path.rsplit("/", 1)[-1] for n in names
                       if n.split("?")[0].endswith(".js") and "/site/" in n} -
                      {"page_api.js", "pc_version.js", "gifenc.esm.js"} -
                      {n for n in os.listdir(support.SITE) if n.startswith(("page_", "pc_"))})

    def test_threaded_module_only_for_kalderon_where_isolated(self):
        cases = [
            (self.isolated_base, {"run": "kalderon"}, True, ["kalderon_threads.js"]),
            (self.isolated_base, {"run": "kalderon", "threads": "1"}, True, ["kalderon.js"]),
            (self.plain_base, {"run": "kalderon", "threads": "8"}, False, ["kalderon.js"]),
            (self.isolated_base, {"run": "meshview", "file": "torus.asc"}, True, ["meshview.js"]),
        ]
        for base, query, isolated, want in cases:
            with self.subTest(query=query, isolated=isolated):
                self.open(base, query)
                self.assertEqual(self.browser.evaluate("crossOriginIsolated"), isolated)
                # The program's module; the threads' worker script is fetched once the first
                # picture is shown, so it may or may not be there yet.
                self.assertEqual([m for m in self.modules() if not m.endswith(".worker.js")], want)

    def test_an_end_while_the_workers_load_throws_nothing(self):
        # The workers are made at the first picture; kalderon ends before they have loaded.
        self.open(self.isolated_base, {"run": "kalderon", "keys": "F4 Esc"})
        self.browser.wait_for("pc.ended === 0", what="kalderon's end")
        time.sleep(1)  # what the workers would send comes after the end
        self.assertEqual(support.exceptions(self.browser), [])

    def helpers_draw(self, base, threads):
        """kalderon's first picture, then a picture drawn once the page has been idle (the
        helpers' workers made after the first picture have taken their threads): the same as
        pcrun's, drawn with `threads` - 1 workers running."""
        folder = support.temp_folder(self, "pc-web-threads-")
        shot = os.path.join(folder, "helpers.png")
        support.pcrun("kalderon", [], "F4 F3 shot:%s Esc" % shot)
        self.open(base, {"run": "kalderon", "threads": str(threads), "keys": "F4"})
        self.assertTrue(self.browser.evaluate("crossOriginIsolated"))
        self.browser.wait_for("pc.scriptDone", what="the script's end")
        self.browser.wait_for("pc.stack[0].PThread.unusedWorkers.length === %d && "
                              "pc.stack[0].PThread.unusedWorkers.every(w => w.loaded)" % (threads - 1),
                              timeout=60, what="the workers")
        support.key(self.browser, "F3")
        self.browser.wait_for("pc.stack[0].PThread.runningWorkers.length === %d" % (threads - 1),
                              what="the helpers' threads")
        self.assertEqual(self.modules(), ["kalderon_threads.js", "kalderon_threads.worker.js"])
        difference = support.canvas_difference_within(self.browser, shot, 30)
        self.assertIsNone(difference, "the picture drawn with helpers against pcrun's")

    def test_helpers_draw_where_the_server_isolates_the_page(self):
        self.helpers_draw(self.isolated_base, 4)

    def test_helpers_draw_where_the_service_worker_isolates_the_page(self):
        # Served plainly: the page's own worker makes it isolated from the second load on.
        server, base = cdp.serve(os.path.dirname(os.path.abspath(support.SITE)))
        try:
            self.open(base, {"run": "kalderon"})
            self.browser.wait_for("navigator.serviceWorker.controller", timeout=30, what="the service worker")
            self.helpers_draw(base, 3)
        finally:
            server.shutdown()

    def test_every_mode_equals_pcrun_at_one_two_and_eight_threads(self):
        folder = support.temp_folder(self, "pc-web-threads-")
        shots = [os.path.join(folder, "mode%02d.png" % i) for i in range(len(MODE_KEYS))]
        script = " ".join("%s shot:%s" % (key, shot) for key, shot in zip(MODE_KEYS, shots)) + " Esc"
        support.pcrun("kalderon", [], script)
        for shot in shots:
            self.assertTrue(os.path.exists(shot), "pcrun made no " + shot)
        for threads in (1, 2, 8):
            with self.subTest(threads=threads):
                self.open(self.isolated_base, {"run": "kalderon", "threads": str(threads), "keys": script})
                self.browser.wait_for("pc.ended !== null", timeout=120, what="the end of the script")
                self.assertEqual(self.browser.evaluate("pc.ended"), 0)
                want = ["kalderon_threads.js", "kalderon_threads.worker.js"] if threads > 1 else ["kalderon.js"]
                self.assertEqual(self.modules(), want)
                for i, shot in enumerate(shots):
                    difference = support.compare(self.browser, shot, shot)
                    self.assertIsNone(difference, "mode row %d (%s), %d threads" % (i, MODE_KEYS[i], threads))


if __name__ == "__main__":
    sys.exit(support.run(__doc__))
