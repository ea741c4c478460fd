"""Headless Chromium driven through its DevTools protocol, and a static server for the page.

Every wait is bounded: a command that gets no answer, a page that never gets where it
should and a browser that does not close are all ended after their time limit.
"""
import ctypes
import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


class Failure(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class IsolatingHandler(QuietHandler):
    """Sends the headers that make a page cross-origin isolated (threads in the page)."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def serve(folder, isolated=False):
    """Serves `folder` on 127.0.0.1 at a free port; returns (server, base URL). With `isolated`
    every answer carries the cross-origin isolation headers."""
    handler = functools.partial(IsolatingHandler if isolated else QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def chromium_flags(folder):
    flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + os.path.join(folder, "profile"),
             "--crash-dumps-dir=" + os.path.join(folder, "crashes"), "--remote-debugging-port=0",
             "--window-size=1000,900", "about:blank"]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    return flags


def chromium_environment(folder):
    """The browser's environment: a home, XDG folders and a TMPDIR of its own inside `folder`,
    so that what it keeps beside the profile (settings caches, downloads) never lands in the
    user's."""
    env = dict(os.environ)
    home = os.path.join(folder, "home")
    env["HOME"] = home
    for name, sub in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                      ("XDG_DATA_HOME", ".local/share"), ("XDG_STATE_HOME", ".local/state"),
                      ("XDG_RUNTIME_DIR", "runtime")):
        env[name] = os.path.join(home, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    # Its temporary files too (the profile's lock socket, which a killed browser leaves behind).
    env["TMPDIR"] = os.path.join(folder, "tmp")
    os.makedirs(env["TMPDIR"], mode=0o700, exist_ok=True)
    return env


def _end_with_parent():
    """In the browser's process before it starts: it is killed when the test's process ends,
    however that ends (a ctest timeout kills the test), so no browser outlives its test."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class Browser:
    """One headless Chromium with one page. Everything the browser writes (its profile, crash
    reports, home and the page's downloads, in `downloads`) stays in one temporary folder,
    removed when it closes."""

    def __init__(self, timeout=20):
        self.timeout = timeout
        self.folder = tempfile.mkdtemp(prefix="pc-web-")
        self.downloads = os.path.join(self.folder, "downloads")
        os.mkdir(self.downloads)
        exe = shutil.which("chromium") or "/usr/bin/chromium"
        self.process = subprocess.Popen([exe] + chromium_flags(self.folder),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        env=chromium_environment(self.folder),
                                        start_new_session=True, preexec_fn=_end_with_parent)
        self.ws = None
        self.next_id = 0
        self.events = []
        try:
            port = self._devtools_port()
            self.ws = websocket.create_connection(self._page_socket(port), timeout=timeout)
            self.command("Page.enable")
            self.command("Runtime.enable")
            self.command("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        except Exception:
            self.close()
            raise

    def _devtools_port(self):
        deadline = time.monotonic() + self.timeout
        line = b""
        os.set_blocking(self.process.stderr.fileno(), False)
        while time.monotonic() < deadline:
            chunk = self.process.stderr.read()
            if chunk:
                line += chunk
                m = re.search(rb"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
                if m:
                    return int(m.group(1))
            elif self.process.poll() is not None:
                raise Failure("chromium ended at its start: " + line.decode(errors="replace"))
            time.sleep(0.05)
        raise Failure("chromium gave no DevTools port")

    def _page_socket(self, port):
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                for target in json.load(r):
                    if target.get("type") == "page":
                        return target["webSocketDebuggerUrl"]
            time.sleep(0.1)
        raise Failure("chromium shows no page")

    def command(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            message = json.loads(self.ws.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)
        raise Failure(method + ": no answer")

    def evaluate(self, expression, await_promise=False):
        r = self.command("Runtime.evaluate", expression=expression, returnByValue=True,
                         awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise Failure("page: " + json.dumps(r["exceptionDetails"])[:500])
        return r["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        """Waits until `expression` is true in the page."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate("!!(%s)" % expression):
                return
            time.sleep(0.02)
        raise Failure("timed out waiting for " + (what or expression))

    def navigate(self, url):
        # The page asks before it leaves a program someone is using; a test does not.
        self.evaluate("window.pc && (pc.askBeforeLeaving = false)")
        self.events = []
        self.command("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")

    def wait_event(self, method):
        """Waits for the event `method` (one that came after the events were last cleared)."""
        deadline = time.monotonic() + self.timeout
        while True:
            for e in self.events:
                if e.get("method") == method:
                    return e
            if time.monotonic() >= deadline:
                raise Failure("no " + method)
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if "method" in message:
                self.events.append(message)

    def close(self):
        try:
            if self.ws is not None:
                self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            # The browser's own close can take a long time: its group is ended instead.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
