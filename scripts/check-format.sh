#!/usr/bin/env bash
# Fails when a C++ or UI file is not formatted the way .clang-format and the
# UI's Prettier settings say (`clang-format -i FILE`, `cd ui && npm run format` mend it).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
(cd ui && npm run --silent format:check)
