#!/usr/bin/env bash
# Runs a command inside its own D-Bus session with an unlocked desktop keyring,
# so credential commands reach a real secret store (as on a desktop).
# usage: scripts/with-keyring.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
keyring_home=$(mktemp -d /tmp/kovrane-keyring.XXXXXX)
trap 'rm -rf "$keyring_home"' EXIT
exec_in_session='
  export XDG_DATA_HOME="$KEYRING_HOME/data" XDG_RUNTIME_DIR="$KEYRING_HOME/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  printf kovrane | gnome-keyring-daemon --foreground --unlock --components=secrets >"$KEYRING_HOME/keyring.log" 2>&1 &
  keyring=$!
  # Wait for the daemon to own the secrets name; asking the store itself
  # earlier would start a second, locked daemon through bus activation.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  "$@"; status=$?
  kill $keyring 2>/dev/null
  exit $status'
KEYRING_HOME="$keyring_home" dbus-run-session -- bash -c "$exec_in_session" _ "$@"
