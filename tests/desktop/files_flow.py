"""The Files page in the desktop program against the private test sshd: files
chosen in the native open dialog and files dropped from another program are
streamed with progress and verified by checksum, a 200 MB upload cancelled on
its progress bar leaves nothing behind on the server, and a file comes back to
a path chosen in the native save dialog."""
import hashlib
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from app import App
from slow_link import SlowLink
from x11 import find_windows, screenshot, wait_for, xdotool

# The pace of the link towards the server: 200 MB take about 12 s, time enough
# to watch the progress grow and cancel.
UPLINK_BYTES_PER_SECOND = 16 * 1024 * 1024
DRAG_SOURCE_AT = (1440, 100)  # right of the 1400-pixel main window
CANCELLED = "업로드 실패: 전송 취소됨"


class Skipped(Exception):
    pass


def read_env(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()


class Page:
    """The program's page driven as an operator does: real pointer and keys, read through DevTools."""

    def __init__(self, app):
        self.app = app

    def value(self, expression):
        return self.app.devtools.evaluate(expression)

    def text(self, selector):
        return self.value(f"document.querySelector({json.dumps(selector)})?.textContent ?? null")

    def has(self, selector):
        return self.value(f"!!document.querySelector({json.dumps(selector)})")

    def wait(self, selector, what, timeout=30):
        wait_for(lambda: self.has(selector), timeout, what)

    def click_at(self, point):
        xdotool("mousemove", "--window", str(self.app.window), str(point[0]), str(point[1]), "click", "1")

    def center(self, selector):
        return self.value(f"""(() => {{
            const r = document.querySelector({json.dumps(selector)})?.getBoundingClientRect();
            return r ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] : null; }})()""")

    def click(self, selector):
        self.click_at(wait_for(lambda: self.center(selector), 30, f"{selector} not shown"))

    def type_into(self, selector, text):
        self.click(selector)
        xdotool("windowfocus", "--sync", str(self.app.window))
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", text)
        xdotool("key", "Return")

    def transfer(self, name, arrow="↑"):
        """The upload (↑) or download (↓) row of `name`: its bar, figures and result, and where its cancel button is."""
        return self.value(f"""(() => {{
            const row = [...document.querySelectorAll('[data-testid=files-transfer]')].find((r) =>
                r.querySelector('.files-transfer-dir').textContent === {json.dumps(arrow)} &&
                r.querySelector('.files-transfer-name').textContent.replace(/^\\d+\\/\\d+ /, '') === {json.dumps(name)});
            if (!row) return null;
            const cancel = row.querySelector('[data-testid=files-transfer-cancel]')?.getBoundingClientRect();
            return {{
                bar: row.querySelector('[data-testid=files-transfer-bar]')?.value ?? null,
                figures: row.querySelector('.files-transfer-figures')?.textContent ?? null,
                result: row.querySelector('[data-testid=files-transfer-result]')?.textContent ?? null,
                cancel: cancel ? [Math.round(cancel.x + cancel.width / 2), Math.round(cancel.y + cancel.height / 2)] : null,
            }}; }})()""")

    def wait_progress(self, name, beyond):
        """The row of `name` once its bar is past `beyond` percent."""
        def past():
            row = self.transfer(name)
            return row if row and (row["bar"] or 0) > beyond else None
        return wait_for(past, 120, f"{name}'s progress never passed {beyond}%")

    def wait_result(self, name, arrow="↑"):
        return wait_for(lambda: (self.transfer(name, arrow) or {}).get("result"), 120, f"no result for {name}")

    def shot(self, path):
        """A screenshot once the page has drawn its latest state (and the window has had a moment to show it)."""
        self.value("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))")
        time.sleep(0.3)
        screenshot(path)

    def listed_names(self):
        return self.value("[...document.querySelectorAll('[data-testid=files-name] .files-name-text')]"
                          ".map((e) => e.textContent)")


def read_line(process, timeout):
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    return process.stdout.readline().strip() if ready else None


def drag(source_window, target):
    """Presses on the source window and moves the pointer in steps onto `target` (screen point), then lets go."""
    xdotool("mousemove", "--window", str(source_window), "60", "40")
    xdotool("mousedown", "1")
    start = DRAG_SOURCE_AT[0] + 60, DRAG_SOURCE_AT[1] + 40
    steps = 12
    for step in range(1, steps + 1):
        x = start[0] + (target[0] - start[0]) * step // steps
        y = start[1] + (target[1] - start[1]) * step // steps
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)  # the pace of a hand: each position is answered before the next


def run(program, artifacts):
    env_file, drag_source = os.environ.get("KOVRANE_TEST_SSHD_ENV"), os.environ.get("KOVRANE_DRAG_SOURCE")
    if not env_file or not drag_source:
        raise Skipped("needs KOVRANE_TEST_SSHD_ENV (tests/sshd) and KOVRANE_DRAG_SOURCE")
    sshd = read_env(env_file)
    # The open dialog starts in the home folder, so the files are typed by names relative to it.
    home = os.environ["HOME"]
    local = tempfile.mkdtemp(prefix="upload.", dir=home)
    # The sshd's namespace shares /tmp with this machine: the test reads what arrived directly.
    remote = tempfile.mkdtemp(prefix="kovrane-files-e2e.", dir="/tmp")
    os.chmod(remote, 0o777)  # the test account uploads into it
    small, big, dropped = (os.path.join(local, n) for n in ("small.txt", "big.bin", "dropped.bin"))
    with open(small, "w", encoding="utf-8") as f:
        f.writelines(f"line {i}: 파일 업로드\n" for i in range(2000))
    with open(big, "wb") as f:
        subprocess.run(["head", "-c", "200M", "/dev/urandom"], stdout=f, check=True)
    with open(dropped, "wb") as f:
        f.write(os.urandom(300_000))
    link = SlowLink(sshd["SSHD_HOST"], int(sshd["SSHD_PORT"]), UPLINK_BYTES_PER_SECOND)
    app = source = None
    try:
        app = App(program)
        page = Page(app)
        record = {
            "id": "files", "name": "Files host", "host": "127.0.0.1", "port": link.port, "tags": [],
            "timeout": 10, "keepalive": 30, "db_user": "root", "db_password": "", "db_use_socket": True,
            "username": sshd["KEY_USER"], "auth_method": {"type": "KeyFile", "path": sshd["KEY_ED25519"]},
            "root_method": {"type": "None"},
        }
        stored = json.dumps({"servers": [record], "settings": {}, "userSnippets": []})
        page.value(f"localStorage.setItem('kovrane-data', {json.dumps(stored)}); location.reload(); true")
        app.wait_loaded()

        entry = '[data-testid=server-entry][data-server-id=files]'
        page.click(entry)
        page.wait(entry + '[data-connected=true]', "server not connected")
        page.click('[data-testid=nav-files]')
        page.wait('[data-testid=files-page]', "Files page not shown")
        page.type_into('[data-testid=files-path]', remote)
        page.wait(f'[data-testid=files-page][data-dir="{remote}"]', "scratch folder not listed")
        page.wait('[data-testid=files-empty]', "scratch folder not shown empty")

        # Two files chosen in the native open dialog.
        page.click('[data-testid=files-upload]')
        dialog = wait_for(lambda: find_windows("^업로드할 파일 선택$"), 30, "open dialog not shown")[0]
        xdotool("windowfocus", "--sync", str(dialog))
        folder = os.path.basename(local)
        xdotool("type", "--delay", "20", f'"{folder}/small.txt" "{folder}/big.bin"')
        page.shot(os.path.join(artifacts, "files-open-dialog.png"))
        xdotool("key", "Return")

        # The big one shows its bytes and rate growing, then is cancelled on its own row.
        first = page.wait_progress("big.bin", beyond=0)
        later = page.wait_progress("big.bin", beyond=first["bar"])
        assert later["figures"].startswith("전송 중 ") and " / 200 MB · " in later["figures"], later
        assert later["figures"].endswith("/s") and not later["figures"].endswith(" 0 B/s"), later
        assert later["bar"] < 100 and later["cancel"], later
        page.shot(os.path.join(artifacts, "files-upload-progress.png"))
        # The pointer presses the row's own cancel button; should the row be
        # redrawn under it at that moment, it is pressed again, as an operator would.
        result, deadline = None, time.monotonic() + 60
        while result is None and time.monotonic() < deadline:
            row = page.transfer("big.bin") or {}
            result = row.get("result")
            if result is None and row.get("cancel"):
                page.click_at(row["cancel"])
            time.sleep(1)
        assert result == CANCELLED, (result, page.transfer("big.bin"))

        small_result = page.wait_result("small.txt")
        assert small_result == f"업로드 완료 · SHA-256 검증됨 ({sha256(small)[:16]}…)", small_result
        # Nothing of the cancelled file is left: neither the target nor its part.
        wait_for(lambda: sorted(page.listed_names()) == ["small.txt"], 30, "list not refreshed after the upload")
        assert sorted(os.listdir(remote)) == ["small.txt"], os.listdir(remote)
        assert sha256(os.path.join(remote, "small.txt")) == sha256(small)
        # The program's own message box, drawn in the page.
        wait_for(lambda: page.text("[data-testid=question-text]") == "1/2개 파일 업로드 완료", 30, "no summary shown")
        page.shot(os.path.join(artifacts, "files-upload-cancelled.png"))
        page.click("[data-testid=question-ok]")
        wait_for(lambda: not page.has("[data-testid=question]"), 20, "message box not closed")

        # A file dragged from another program over XDND and dropped on the list.
        source = subprocess.Popen([drag_source, *map(str, DRAG_SOURCE_AT), dropped], stdout=subprocess.PIPE, text=True)
        source_window = wait_for(lambda: find_windows("^kovrane-drag-source$"), 30, "drag source not shown")[0]
        drag(source_window, page.center('[data-testid=files-list]'))
        page.wait('.files-drop-overlay', "the list shows no drop target")
        page.shot(os.path.join(artifacts, "files-drag-over.png"))
        xdotool("mouseup", "1")
        assert read_line(source, 30) == "dropped"
        dropped_result = page.wait_result("dropped.bin")
        assert dropped_result == f"업로드 완료 · SHA-256 검증됨 ({sha256(dropped)[:16]}…)", dropped_result
        assert sha256(os.path.join(remote, "dropped.bin")) == sha256(dropped)
        wait_for(lambda: sorted(page.listed_names()) == ["dropped.bin", "small.txt"], 30, "dropped file not listed")
        assert sorted(os.listdir(remote)) == ["dropped.bin", "small.txt"], os.listdir(remote)
        page.shot(os.path.join(artifacts, "files-dropped.png"))

        # Downloaded back to a path chosen in the native save dialog.
        page.click('[aria-label="dropped.bin 다운로드"]')
        save_dialog = wait_for(lambda: find_windows("^파일 저장 위치 선택$"), 30, "save dialog not shown")[0]
        xdotool("windowfocus", "--sync", str(save_dialog))
        back = os.path.join(local, "dropped-back.bin")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", back)
        page.shot(os.path.join(artifacts, "files-save-dialog.png"))
        xdotool("key", "Return")
        assert page.wait_result("dropped.bin", "↓") == f"다운로드 완료: {back} · SHA-256 검증됨"
        assert sha256(back) == sha256(dropped)
    finally:
        if source:
            source.kill()
            source.wait()
        if app:
            app.stop()
        link.close()
        shutil.rmtree(local, ignore_errors=True)
        shutil.rmtree(remote, ignore_errors=True)
