#!/usr/bin/env bash
# Builds the project with the benchmarks (into build/, or $CRISPEN_BUILD_DIR)
# and runs them. Each benchmark binary
# prints Google Benchmark's table, then one line per item (figure, baseline,
# ratio, target, holds or not); the item lines of all binaries are repeated at
# the end. Arguments are handed to every benchmark binary (for example
# --benchmark_repetitions=N or --benchmark_filter=REGEX).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh -DCRISPEN_BUILD_BENCH=ON
build_dir=${CRISPEN_BUILD_DIR:-build}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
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
