#!/usr/bin/env bash
# Sets up, builds and runs every test, with a private sshd on loopback for the
# integration tests (stopped again at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

sshd_dir="$PWD/build/test-sshd"
tests/sshd/start.sh "$sshd_dir"
trap 'tests/sshd/stop.sh "$sshd_dir" || true' EXIT

export KOVRANE_TEST_SSHD_ENV="$sshd_dir/env"
export KOVRANE_BRIDGE="$PWD/build/bin/kovrane-bridge"
status=0
ctest --test-dir build --output-on-failure --parallel 4 --timeout 600 "$@" || status=1
# The UI's tests reach the desktop keyring through a private D-Bus session.
(cd ui && npm run lint) || status=1
(cd ui && scripts/with-keyring.sh bash -c 'npm test && npm run test:e2e') || status=1
exit $status
