"""The page in a real browser for the tests: the built page served on
loopback by Python's own server, headless Chromium drawing WebGL2 through
SwiftShader, and a small DevTools client to call into the page."""

import contextlib
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu-sandbox",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--no-first-run", "--no-default-browser-check", "--disable-extensions",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--window-size=1400,1000", "--remote-debugging-address=127.0.0.1",
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


class Page:
    """One tab: evaluate() runs an expression in it and answers its value."""

    def __init__(self, socket_url):
        self.ws = websocket.create_connection(socket_url, timeout=600, suppress_origin=True)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                             for a in message["params"]["args"]))
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("in the page: %s\nconsole:\n%s" % (
                result["exceptionDetails"].get("exception", {}).get("description",
                                                                    result["exceptionDetails"]),
                "\n".join(self.console)))
        return result["result"].get("value")

    def wait_for(self, expression, seconds=120):
        end = time.time() + seconds
        while time.time() < end:
            value = self.evaluate(expression)
            if value is not None:
                return value
            time.sleep(0.2)
        raise TimeoutError("the page never answered %s\nconsole:\n%s" % (
            expression, "\n".join(self.console)))


@contextlib.contextmanager
def open_page(folder, query=""):
    """The page of folder loaded in headless Chromium, ready to be called."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        raise RuntimeError("chromium is not installed (scripts/install_deps.sh installs it)")
    with serve(folder) as url, tempfile.TemporaryDirectory(prefix="silkrun_chromium_") as profile:
        port = free_port()
        browser = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, "--remote-debugging-port=%d" % port,
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            tab = None
            end = time.time() + 60
            while tab is None and time.time() < end:
                try:
                    with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as r:
                        tabs = [t for t in json.load(r) if t.get("type") == "page"]
                        tab = tabs[0] if tabs else None
                except OSError:
                    time.sleep(0.2)
            if tab is None:
                raise RuntimeError("chromium did not open its DevTools port")
            page = Page(tab["webSocketDebuggerUrl"])
            page.call("Runtime.enable")
            page.call("Page.enable")
            page.call("Page.navigate", url=url + "index.html" + query)
            page.wait_for("window.silkrunReady === undefined ? null : window.silkrunReady")
            yield page
        finally:
            browser.terminate()
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                browser.kill()
