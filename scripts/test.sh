#!/usr/bin/env bash
# Builds the project and runs every test, twice: the normal build (build/),
# then a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize/). First it checks that the sources are formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format.sh --check

jobs=$(nproc)
echo "== Tests (RelWithDebInfo, build/)"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer (Debug, build-sanitize/)"
CRISPEN_BUILD_DIR=build-sanitize CRISPEN_BUILD_TYPE=Debug bash scripts/setup.sh -DCRISPEN_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build-sanitize && ctest --output-on-failure -j"$jobs")
