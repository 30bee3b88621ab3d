#!/usr/bin/env bash
# Checks that the sources are formatted, then builds the project and runs
# every test, three times:
#   1. the normal build (build/, or $CRISPEN_BUILD_DIR);
#   2. the core, its tests and the command-line program without Qt
#      (-DCRISPEN_BUILD_APP=OFF), the core compiled as strict POSIX.1-2008 so
#      that a call macOS lacks fails here (build-posix/); no Qt header may
#      reach that build and no Qt library its programs;
#   3. a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CRISPEN_JOBS:-$(nproc)}

bash scripts/setup.sh --packages-only
bash scripts/format.sh --check

build_dir=${CRISPEN_BUILD_DIR:-build}
echo "== Tests (RelWithDebInfo, $build_dir/)"
bash scripts/setup.sh
(cd "$build_dir" && ctest --output-on-failure -j"$jobs")

echo "== Tests without Qt, the core as strict POSIX (build-posix/)"
CRISPEN_BUILD_DIR=build-posix bash scripts/setup.sh -DCRISPEN_BUILD_APP=OFF \
  -DCRISPEN_STRICT_POSIX=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
bash scripts/check_no_qt.sh build-posix
bash scripts/check_macos_library.sh
(cd build-posix && ctest --output-on-failure -j"$jobs")

echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer (Debug, build-sanitize/)"
CRISPEN_BUILD_DIR=build-sanitize CRISPEN_BUILD_TYPE=Debug bash scripts/setup.sh -DCRISPEN_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build-sanitize && ctest --output-on-failure -j"$jobs")
