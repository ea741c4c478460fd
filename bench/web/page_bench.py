"""The page's figures in headless Chromium: the lane kernel against the plain loop, a 640 x 480
drawing pass, the first picture after navigation starts, and what each program's page loads
(gzipped), in the one-thread page; then, served cross-origin isolated, the drawing passes of
the threaded kalderon against the one-thread module, its first picture and its size.

    page_bench.py BUILD_WEB        (the page's build folder: its site/ and bench/)
"""
import gzip
import json
import os
import platform
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402

VIEWS = ["full set", "boundary"]


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def kernels(browser, base):
    browser.navigate(base + "bench/page_bench.html")
    browser.wait_for("window.results", timeout=300, what="the benchmark")
    r = browser.evaluate("window.results")
    if "error" in r:
        raise cdp.Failure(r["error"])
    return r


def first_picture(browser, base, program, query=""):
    """Milliseconds from the start of navigation to the first picture in the canvas, and the
    bytes the page loaded (as files, and gzipped)."""
    browser.navigate(base + "site/index.html?run=" + program + query)
    browser.wait_for("window.pc && pc.firstPictureMs !== null", what="the first picture")
    time.sleep(0.5)  # the rest of what the page loads (the DOS folder, a child's module)
    ms = browser.evaluate("pc.firstPictureMs")
    names = browser.evaluate("[location.href].concat(performance.getEntriesByType('resource').map(e => e.name))")
    plain = packed = 0
    for url in names:
        path = urllib.parse.urlparse(url).path
        local = os.path.join(BUILD, path.lstrip("/"))
        if path.endswith("/"):
            local = os.path.join(local, "index.html")
        if os.path.isfile(local):
            with open(local, "rb") as f:
                data = f.read()
            plain += len(data)
            packed += len(gzip.compress(data, 9))
    return ms, plain, packed


def gzipped(names):
    total = 0
    for name in names:
        with open(os.path.join(BUILD, "site", name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def threads(browser, base, isolated_base):
    browser.navigate(isolated_base + "bench/page_bench.html?threads")
    browser.wait_for("window.results", timeout=600, what="the threaded benchmark")
    r = browser.evaluate("window.results")
    if "error" in r:
        raise cdp.Failure(r["error"])
    print()
    print("Drawing passes served cross-origin isolated: the threaded module at N threads against the "
          "one-thread module, taking turns (medians of 9 turns; navigator.hardwareConcurrency %d)" % r["cores"])
    print()
    counts = [t["n"] for t in r["cases"][0]["threads"]]
    print("| pass | one-thread module (ms) | " + " | ".join("%d thread%s (ms, ratio)" % (n, "" if n == 1 else "s") for n in counts) + " |")
    print("|---|---|" + "---|" * len(counts))
    screens = ["640 × 480 × 16 planar", "1024 × 768 × 16 BIOS"]
    for c in r["cases"]:
        cells = " | ".join("%.1f, %.2f×" % (t["ms"], t["ratio"]) for t in c["threads"])
        print("| %s %s | %.1f | %s |" % (VIEWS[c["view"]], screens[c["screen"]], c["one"], cells))
    print()
    runs = sorted(first_picture(browser, isolated_base, "kalderon") for _ in range(3))
    plain_runs = sorted(first_picture(browser, base, "kalderon") for _ in range(3))
    print("kalderon's first picture after navigation starts: %.0f ms threaded (isolated), %.0f ms one-thread "
          "(medians of 3)" % (runs[1][0], plain_runs[1][0]))
    one = gzipped(["kalderon.js", "kalderon.wasm"])
    many = gzipped(["kalderon_threads.js", "kalderon_threads.wasm", "kalderon_threads.worker.js"])
    print("kalderon gzipped: %.1f KB one-thread, %.1f KB threaded (%+.1f KB)" %
          (one / 1024, many / 1024, (many - one) / 1024))


def main():
    global BUILD
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    BUILD = os.path.abspath(sys.argv[1])
    server, base = cdp.serve(BUILD)
    isolated, isolated_base = cdp.serve(BUILD, isolated=True)
    browser = cdp.Browser(timeout=60)
    try:
        version = browser.command("Browser.getVersion")["product"]
        k = kernels(browser, base)
        print("Processor: %s (%d logical cores); %s, headless, single-threaded page" %
              (processor(), os.cpu_count(), version))
        print()
        print("| view | kernel | ms (640 x 480 counts) | iterations/s (M) | against plain, same turn |")
        print("|---|---|---|---|---|")
        for e in k["kernels"]:
            rate = e["iterations"] / (e["ms"] / 1000)
            print("| %s | %s | %.1f | %.0f | %.2f× |" % (VIEWS[e["view"]], e["name"], e["ms"], rate, e["ratio"]))
        print()
        print("| view | drawing pass, 640 × 480 × 16, best kernel (ms) |")
        print("|---|---|")
        for view, ms in sorted(k["draws"].items()):
            print("| %s | %.1f |" % (VIEWS[int(view)], ms))
        print()
        print("| page | first picture after navigation starts (ms) | loaded (KB) | gzipped (KB) |")
        print("|---|---|---|---|")
        for program, query in [("kalderon", ""), ("meshview", "&file=torus.asc"), ("lektor", "&file=text03.tp"),
                               ("tutormenu", "&keys=Enter")]:
            runs = [first_picture(browser, base, program, query) for _ in range(3)]
            runs.sort()
            ms, plain_bytes, packed = runs[1]
            print("| %s | %.0f | %.0f | %.0f |" % (program + query, ms, plain_bytes / 1024, packed / 1024))
        print()
        child = []
        for _ in range(5):
            browser.navigate(base + "site/index.html?run=tutormenu&keys=Enter")
            browser.wait_for("pc.childPictureMs !== null", what="lektor's first picture")
            child.append(browser.evaluate("pc.childPictureMs"))
        child.sort()
        print("tutormenu -> lektor, from the start of the child to its first picture: %.1f ms "
              "(median of 5; %.1f to %.1f)" % (child[2], child[0], child[-1]))
        threads(browser, base, isolated_base)
    finally:
        browser.close()
        server.shutdown()
        isolated.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
