#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds it into build/ (or $CRISPEN_BUILD_DIR) with
# $CRISPEN_BUILD_TYPE (RelWithDebInfo) and $CRISPEN_JOBS parallel jobs (one
# per processor). Arguments go to cmake; --packages-only as the only
# argument installs the packages and stops. $CRISPEN_TARGETS (names
# separated by spaces) builds only those targets and what they need instead
# of everything. Used by run.sh, test.sh and bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ make cmake pkg-config            # toolchain
  qt6-base-dev qt6-base-dev-tools      # Qt 6 Widgets (uic, moc, rcc) and its offscreen platform
  libgtest-dev libgmock-dev            # tests
  libbenchmark-dev                     # bench/
  libplist-dev                         # macsim's defaults and the override-file tests
  libexpat1-dev                        # the registry's property lists
  nlohmann-json3-dev                   # the tests' reader of the EDID manifest
  clang-format                         # the tests check the sources' format
  bubblewrap                           # macsim's private root
  xxd                                  # the EDID and scale-resolution pipelines
  fonts-noto-cjk fonts-noto-color-emoji  # the Chinese texts and emoji of the window
  xvfb xauth                           # the interactive window when no display is attached
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ ${1:-} == --packages-only ]] && exit 0

build_type=${CRISPEN_BUILD_TYPE:-RelWithDebInfo}
build_dir=${CRISPEN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
targets=()
for t in ${CRISPEN_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" -j"${CRISPEN_JOBS:-$(nproc)}" "${targets[@]}"
