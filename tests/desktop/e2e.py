"""End-to-end tests of the real desktop program; run by run.sh inside its display."""
import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import files_flow  # noqa: E402
from app import TITLE, App  # noqa: E402
from x11 import find_windows, other_screen, request_close, screenshot, wait_for, window_geometry, xdotool  # noqa: E402

PROGRAM = sys.argv[1]
ARTIFACTS = os.environ.get("KOVRANE_E2E_ARTIFACTS", "/tmp")


def alive(process):
    return process.poll() is None


def exits(process, timeout=30):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def test_window_page_and_bridge():
    app = App(PROGRAM)
    try:
        screenshot(os.path.join(ARTIFACTS, "started.png"))
        geometry = xdotool("getwindowgeometry", str(app.window))
        assert "1400x900" in geometry, geometry
        assert app.devtools.evaluate("location.href") == "kovrane://app/index.html"
        cases = [
            ("exec", {}, None, {"err": "Command exec not found"}),
            ("get_close_to_tray", {}, None, {"ok": True}),
            ("set_close_to_tray", {"enabled": None}, None, None),  # prefix checked below
            ("credential_store", {"reference": "r"}, None,
             {"err": "invalid args `secret` for command `credential_store`: "
                     "command credential_store missing required key secret"}),
            ("dialog_alert", {"message": 5}, None, None),
            ("show_main_window", {}, None, {"ok": None}),
            ("dialog_alert", {"message": "알림 테스트"}, None, {"ok": None}),
        ]
        for cmd, args, raw, expected in cases:
            answer = app.call(cmd, args, raw)
            if expected is not None:
                assert answer == expected, (cmd, answer)
            else:
                key = next(iter(args))
                assert answer["err"].startswith(f"invalid args `{key}` for command `{cmd}`: "), (cmd, answer)
        # Navigating away from the app is refused; the page keeps its bridge.
        app.devtools.evaluate("location.href = 'http://127.0.0.1:9/elsewhere'; true")
        time.sleep(1)
        assert app.devtools.evaluate("location.href") == "kovrane://app/index.html"
    finally:
        app.stop()


def test_credentials_round_trip():
    app = App(PROGRAM)
    try:
        reference = "kovrane-e2e:server-1"
        secret = "비밀 p@ss 'quoted'"
        assert app.call("credential_load", {"reference": reference}) == {"ok": None}
        assert app.call("credential_store", {"reference": reference, "secret": secret}) == {"ok": None}
        assert app.call("credential_load", {"reference": reference}) == {"ok": secret}
        assert app.call("credential_delete", {"reference": reference}) == {"ok": None}
        assert app.call("credential_delete", {"reference": reference}) == {"ok": None}
        assert app.call("credential_load", {"reference": reference}) == {"ok": None}
    finally:
        app.stop()


def test_confirm_answers_when_chosen():
    app = App(PROGRAM)
    try:
        app.call("get_close_to_tray")  # joins the channel
        app.devtools.evaluate("window.__confirm = window.__kvt.call('dialog_confirm', "
                              "{message: '계속할까요?', title: 'e2e-confirm'}); true")
        box = wait_for(lambda: find_windows("e2e-confirm"), 20, "confirm box not shown")[0]
        xdotool("windowfocus", "--sync", str(box))
        xdotool("key", "Return")
        assert app.devtools.evaluate("window.__confirm") == {"ok": True}
    finally:
        app.stop()


def test_close_to_tray_second_start_and_quit():
    app = App(PROGRAM)
    try:
        # The page shows the window once it has drawn; a close that came earlier
        # would be undone by that, so let the page's start-up finish first.
        assert app.call("get_close_to_tray") == {"ok": True}
        request_close(app.window)
        wait_for(lambda: not find_windows(TITLE), 20, "window not hidden on close")
        assert alive(app.process)
        second = subprocess.run([PROGRAM], timeout=60)
        assert second.returncode == 0
        wait_for(lambda: find_windows(TITLE), 20, "second start did not show the window")
        assert app.call("set_close_to_tray", {"enabled": False}) == {"ok": None}
        assert app.call("get_close_to_tray") == {"ok": False}
        request_close(app.window)
        assert exits(app.process) == 0
    finally:
        app.stop()


def test_local_storage_survives_restart_and_stale_lock():
    app = App(PROGRAM)
    app.devtools.evaluate("localStorage.setItem('kovrane-e2e', '서버 목록'); true")
    app.call("set_close_to_tray", {"enabled": False})
    request_close(app.window)
    assert exits(app.process) == 0
    app.stop()
    app = App(PROGRAM)
    try:
        assert app.devtools.evaluate("localStorage.getItem('kovrane-e2e')") == "서버 목록"
        app.process.kill()  # leaves its lock file and socket behind
        app.process.wait()
    finally:
        app.stop()
    app = App(PROGRAM)  # takes the stale lock over
    app.stop()


WINDOW_EXTENT = """JSON.stringify({
    view: [innerWidth, innerHeight],
    page: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
    pane: (() => { const p = document.querySelector('.main-layer:not([hidden]) > .page');
                   return [p.scrollHeight, p.clientHeight]; })(),
    tallest: [...document.querySelectorAll('body *')]
        .filter((e) => e.getBoundingClientRect().bottom > innerHeight + 0.5)
        .slice(0, 5).map((e) => e.tagName + '.' + e.className + ' ' + e.getBoundingClientRect().bottom)})"""


def test_window_never_scrolls_as_a_whole():
    """Only the panes with long content scroll, at the first size and at the smallest one: the
    welcome screen has none."""
    app = App(PROGRAM)
    try:
        wait_for(lambda: app.devtools.evaluate("!!document.querySelector('[data-testid=dashboard-welcome]')"),
                 30, "welcome screen not shown")
        for size in (None, (1000, 700)):
            if size:
                xdotool("windowsize", "--sync", str(app.window), str(size[0]), str(size[1]))
                wait_for(lambda: app.devtools.evaluate(f"innerWidth === {size[0]}"), 20, "window not resized")
            extent = json.loads(app.devtools.evaluate(WINDOW_EXTENT))
            screenshot(os.path.join(ARTIFACTS, f"welcome-{extent['view'][0]}x{extent['view'][1]}.png"))
            assert extent["page"][0] <= extent["view"][0] and extent["page"][1] <= extent["view"][1], extent
            # Nothing on the welcome screen is long: its pane shows no scrollbar either.
            assert extent["pane"][0] <= extent["pane"][1], extent
    finally:
        app.stop()


ROOT_NOTICE = "root로 실행되었으므로 웹 엔진의 샌드박스를 끄고 시작합니다"


def test_root_start_opens_the_window():
    """Root gets the window (the engine's sandbox off, said once); the engine's own refusal never shows."""
    if os.geteuid() != 0:
        raise files_flow.Skipped("not running as root")
    env = {k: v for k, v in os.environ.items() if k != "QTWEBENGINE_DISABLE_SANDBOX"}
    with tempfile.TemporaryFile() as errors:
        app = App(PROGRAM, env=env, stderr=errors)
        try:
            assert alive(app.process)
            assert app.call("get_close_to_tray") == {"ok": True}
        finally:
            app.stop()
        errors.seek(0)
        said = errors.read().decode(errors="replace")
    assert said.count(ROOT_NOTICE) == 1 and "Sandboxing disabled" not in said, said
    assert "Running as root" not in said, said


def test_start_without_a_display_says_why():
    """No display, or one that cannot be reached: exit status 1 and the cause in words, not an abort."""
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    cases = [
        (bare, "창을 열 화면이 없습니다"),
        (dict(bare, DISPLAY=":4242"), "화면 :4242에 연결할 수 없습니다"),
    ]
    for env, reason in cases:
        run = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=60)
        said = run.stderr.decode(errors="replace")
        assert run.returncode == 1 and "시작하지 못했습니다: " + reason in said, (run.returncode, said)


def fits(geometry, width, height):
    x, y, w, h = geometry
    return x >= 0 and y >= 0 and x + w <= width and y + h <= height


def test_window_fits_the_screen_and_keeps_its_place():
    """On a 1000 x 700 screen the window opens inside it; a size and place the operator chose come back
    on the next start, but not on a screen they no longer fit."""
    home = os.path.join(os.path.dirname(os.environ["HOME"]), "placement-home")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/.local/share", XDG_CONFIG_HOME=f"{home}/.config",
               XDG_CACHE_HOME=f"{home}/.cache")

    def small_screen_start(name):
        with other_screen(1000, 700):
            app = App(PROGRAM, env=dict(env, DISPLAY=os.environ["DISPLAY"]))
            try:
                screenshot(os.path.join(ARTIFACTS, name))
                geometry = window_geometry(app.window)
                assert fits(geometry, 1000, 700), geometry
            finally:
                app.stop()

    small_screen_start("small-screen-first.png")
    app = App(PROGRAM, env=env)
    try:
        xdotool("windowmove", "--sync", str(app.window), "150", "90")
        xdotool("windowsize", "--sync", str(app.window), "1200", "800")
        wait_for(lambda: app.devtools.evaluate("innerWidth === 1200 && innerHeight === 800"), 20, "window not resized")
        assert app.call("set_close_to_tray", {"enabled": False}) == {"ok": None}
        request_close(app.window)
        assert exits(app.process) == 0
    finally:
        app.stop()
    app = App(PROGRAM, env=env)
    try:
        assert window_geometry(app.window) == (150, 90, 1200, 800), window_geometry(app.window)
    finally:
        app.stop()
    small_screen_start("small-screen-remembered.png")


def program_windows(app):
    out = xdotool("search", "--onlyvisible", "--pid", str(app.process.pid), check=False)
    return set(out.split())


def test_alert_notice_through_the_tray():
    """An alert the core raises is told by the tray icon: with this display's XEmbed tray, Qt shows
    the notice as a balloon window of the program's own beside the tray."""
    env_file = os.environ.get("KOVRANE_TEST_SSHD_ENV")
    if not env_file:
        raise files_flow.Skipped("needs KOVRANE_TEST_SSHD_ENV (tests/sshd)")
    sshd = files_flow.read_env(env_file)
    app = App(PROGRAM)
    try:
        record = {
            "id": "tray", "name": "Tray host", "host": sshd["SSHD_HOST"], "port": int(sshd["SSHD_PORT"]), "tags": [],
            "timeout": 10, "keepalive": 30, "db_user": "root",
            "username": sshd["KEY_USER"], "auth_method": {"type": "KeyFile", "path": sshd["KEY_ED25519"]},
            "root_method": {"type": "None"},
        }
        assert "ok" in app.call("connect_server", {"config": record})
        before = program_windows(app)
        # Any used disk is at least 1 % full: the rule raises on the first sample.
        rule = {"kind": "disk", "serverId": "tray", "subject": "/", "threshold": 1, "duration": 0}
        assert "ok" in app.call("alert_rule_save", {"rule": rule})
        assert "ok" in app.call("history_settings_set", {"settings": {"interval": 1}})
        notice = wait_for(lambda: program_windows(app) - before, 60, "no tray notice shown")
        raised = app.devtools.evaluate("window.__kvt.events.filter(([name]) => name === 'history-alert')"
                                       ".map(([, payload]) => [payload.change, payload.alert.serverName])")
        assert raised == [["raised", "Tray host"]], raised
        screenshot(os.path.join(ARTIFACTS, "alert-notice.png"))
        geometry = xdotool("getwindowgeometry", next(iter(notice)))
        assert "Position:" in geometry, geometry
    finally:
        app.stop()


def test_files_dialog_progress_cancel_and_drop():
    files_flow.run(PROGRAM, ARTIFACTS)


TESTS = [test_window_page_and_bridge, test_window_never_scrolls_as_a_whole, test_credentials_round_trip, test_confirm_answers_when_chosen,
         test_close_to_tray_second_start_and_quit, test_local_storage_survives_restart_and_stale_lock,
         test_root_start_opens_the_window, test_start_without_a_display_says_why,
         test_window_fits_the_screen_and_keeps_its_place, test_alert_notice_through_the_tray,
         test_files_dialog_progress_cancel_and_drop]


def main():
    passed = failed = 0
    only = os.environ.get("KOVRANE_E2E_ONLY")
    for test in TESTS:
        if only and only not in test.__name__:
            continue
        try:
            test()
            passed += 1
            print(f"PASS {test.__name__}", flush=True)
        except files_flow.Skipped as reason:
            print(f"SKIP {test.__name__}: {reason}", flush=True)
        except Exception:
            failed += 1
            print(f"FAIL {test.__name__}", flush=True)
            traceback.print_exc()
    print(f"{passed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
