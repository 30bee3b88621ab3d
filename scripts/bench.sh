#!/usr/bin/env bash
# Builds the project with the benchmarks (into build/, or $CRISPEN_BUILD_DIR)
# and runs them. Each benchmark binary
# prints Google Benchmark's table, then one line per item (figure, baseline,
# ratio, target, holds or not); the item lines of all binaries are repeated at
# the end. Arguments are handed to every benchmark binary (for example
# --benchmark_repetitions=N or --benchmark_filter=REGEX).
#
# The build folder's CRISPEN_BUILD_BENCH setting is put back as it was when
# the command ends, so that later builds there (run.sh, test.sh) do not
# build the benchmarks too.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CRISPEN_BUILD_DIR:-build}

previous=OFF
if [[ -f $build_dir/CMakeCache.txt ]]; then
  previous=$(sed -n 's/^CRISPEN_BUILD_BENCH:BOOL=//p' "$build_dir/CMakeCache.txt")
  previous=${previous:-OFF}
fi
logs=$(mktemp -d)
finish() {
  rm -rf "$logs"
  cmake -S . -B "$build_dir" -DCRISPEN_BUILD_BENCH="$previous" >/dev/null
}
trap finish EXIT

bash scripts/setup.sh -DCRISPEN_BUILD_BENCH=ON
ran=()
for name in crispen_bench_runner crispen_bench_macsim; do
  binary=$build_dir/bench/$name
  [[ -x $binary ]] || continue
  echo "== $name"
  "$binary" "$@" | tee "$logs/$name.log"
  ran+=("$logs/$name.log")
done

echo
echo "== Summary"
((${#ran[@]})) && grep -hE '^(item |  note: )' "${ran[@]}" || echo "no item was measured"
