#!/usr/bin/env bash
# End-to-end tests of the desktop program under Xvfb: its own display, D-Bus
# session, unlocked keyring, tray host and throw-away home folder.
# usage: run.sh PATH/TO/kovrane [PATH/TO/kovrane_drag_source]
# The Files flow also needs KOVRANE_TEST_SSHD_ENV (tests/sshd) and the drag source;
# KOVRANE_E2E_ONLY=WORD runs only the tests whose names contain WORD.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
[ -z "${2:-}" ] || export KOVRANE_DRAG_SOURCE="$(realpath "$2")"
work=$(mktemp -d /tmp/kovrane-desktop-e2e.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KOVRANE_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

export DISPLAY=":$display" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb KOVRANE_E2E_ARTIFACTS="${KOVRANE_E2E_ARTIFACTS:-$work}"

trayer --edge top --align right --widthtype pixel --width 64 --height 24 >"$work/trayer.log" 2>&1 &
pids+=($!)

dbus-run-session -- bash -c '
  printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets >"$1/keyring.log" 2>&1 &
  keyring=$!
  sleep 1
  python3 "$2/e2e.py" "$3"; status=$?
  kill $keyring 2>/dev/null
  exit $status' _ "$work" "$here" "$program"
