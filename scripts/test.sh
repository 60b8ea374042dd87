#!/usr/bin/env bash
# Sets up, builds and runs every test, with a private sshd on loopback for the
# integration tests (stopped again at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

sshd_dir="$PWD/build/test-sshd"
testhost_dir="$PWD/build/testhost"
trap 'tests/sshd/stop.sh "$sshd_dir" || true; tests/testhost/stop.sh "$testhost_dir" || true' EXIT
tests/sshd/start.sh "$sshd_dir"
# The Debian 12 test server with systemd (its image is built first when this
# machine has none cached).
tests/testhost/start.sh auto "$testhost_dir"

export KOVRANE_TEST_SSHD_ENV="$sshd_dir/env"
export KOVRANE_TESTHOST_ENV="$testhost_dir/env"
export KOVRANE_BRIDGE="$PWD/build/bin/kovrane-bridge"
status=0
# The harness's own tests boot hosts of their own beside the first.
tests/testhost/selftest.sh "$PWD/build/testhost-selftest" || status=1
ctest --test-dir build --output-on-failure --parallel 4 --timeout 600 -E CpuBurn "$@" || status=1
# The CPU alert's test reads the machine's own CPU figure (the test server is a
# container): it runs alone, so that its clearing can be seen.
ctest --test-dir build --output-on-failure --timeout 600 -R CpuBurn || status=1
# The UI's tests reach the desktop keyring through a private D-Bus session.
(cd ui && npm run lint) || status=1
scripts/check-format.sh || status=1
(cd ui && scripts/with-keyring.sh bash -c 'npm test && npm run test:e2e') || status=1
exit $status
