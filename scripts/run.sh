#!/usr/bin/env bash
# Sets up, builds and starts the Kovrane desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/bin/kovrane "$@"
