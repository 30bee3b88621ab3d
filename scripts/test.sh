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
# The end-to-end tests (the real program in macsim) are few ctest entries
# of many cases that run for minutes, in the sanitizer build above all;
# they report a line per case as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CRISPEN_JOBS:-$(nproc)}
e2e='^(e2e_tests|macsim_isolation_tests|cli_e2e_tests|chip_limit_e2e_tests|language_e2e_tests)$'

# Every test of the build in DIR: the others as ctest reports them, then the
# end-to-end ones with GoogleTest's line for each case that ended (their
# whole output goes to DIR/Testing/e2e.log and is shown when one fails).
run_tests() {
  local dir=$1 log=$1/Testing/e2e.log status
  (cd "$dir" && ctest --output-on-failure -j"$jobs" -E "$e2e")
  mkdir -p "$dir/Testing"
  echo "-- the end-to-end tests, a line per case as it ends"
  set +e
  (cd "$dir" && ctest --output-on-failure -V -j"$jobs" -R "$e2e") 2>&1 | tee "$log" |
    grep --line-buffered -E '^[0-9]+: \[ +(OK|FAILED) +\]|Test +#[0-9]+: |tests passed'
  status=${PIPESTATUS[0]}
  set -e
  if ((status != 0)); then
    echo "The end-to-end tests failed; their failures (the whole output: $log):" >&2
    grep -E -B2 -A12 'Failure$|\[  FAILED  \]|ERROR: AddressSanitizer|runtime error:' "$log" >&2 || true
    return "$status"
  fi
}

bash scripts/setup.sh --packages-only
bash scripts/format.sh --check

build_dir=${CRISPEN_BUILD_DIR:-build}
echo "== Tests (RelWithDebInfo, $build_dir/)"
bash scripts/setup.sh
run_tests "$build_dir"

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
run_tests build-sanitize
