"""One run of the desktop program with its DevTools port, for the tests under run.sh's display."""
import os
import socket
import subprocess

from devtools import DevTools, call, page_target
from x11 import find_windows, wait_for

TITLE = "^Kovrane$"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class App:
    """One run of the program with its DevTools port."""

    def __init__(self, program, env=None, stderr=None):
        """`env` is the program's environment (the test's own by default); `stderr`, a file, takes its errors."""
        self.port = free_port()
        env = dict(os.environ if env is None else env, QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{self.port}")
        self.process = subprocess.Popen([program], env=env, stderr=stderr)
        self.window = wait_for(lambda: find_windows(TITLE), 60, "main window not shown")[0]
        self.devtools = DevTools(page_target(self.port))
        self.wait_loaded()

    def wait_loaded(self):
        wait_for(lambda: self.devtools.evaluate(
            "location.href === 'kovrane://app/index.html' && document.readyState === 'complete'"),
            60, "page not loaded")

    def call(self, cmd, args=None, raw=None):
        return call(self.devtools, cmd, args, raw)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.devtools.close()
