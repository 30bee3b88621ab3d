#!/usr/bin/env bash
# Shows that the Qt-free configuration needs no Qt package at all: builds a
# minimal Debian 12 root with debootstrap holding the toolchain and the
# core's packages but nothing of Qt, copies the project's tracked files into
# it, and there configures with -DCRISPEN_BUILD_APP=OFF, builds and runs the
# tests (bubblewrap, no network). Needs root and the network for the first
# run; the root ($CRISPEN_NOQT_ROOT, /tmp/crispen-noqt-root) is kept and
# reused. Not part of test.sh: it takes minutes and downloads Debian.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${CRISPEN_NOQT_ROOT:-/tmp/crispen-noqt-root}
packages=g++,make,cmake,pkg-config,libexpat1-dev,libgtest-dev,libgmock-dev,libplist-dev
packages+=,nlohmann-json3-dev,xxd,ca-certificates

[[ $(id -u) -eq 0 ]] || { echo "check_debian_without_qt.sh: run it as root (debootstrap)" >&2; exit 1; }
for tool in debootstrap bwrap; do
  command -v "$tool" >/dev/null || {
    echo "check_debian_without_qt.sh: needs $tool (apt-get install debootstrap bubblewrap)" >&2
    exit 1
  }
done
if [[ ! -x $root/usr/bin/cmake ]]; then
  debootstrap --variant=minbase --include="$packages" bookworm "$root" http://deb.debian.org/debian
fi
if chroot "$root" dpkg-query -W -f='${Package}\n' | grep -i qt; then
  echo "check_debian_without_qt.sh: $root holds Qt packages (above)" >&2
  exit 1
fi
rm -rf "$root/src/crispen"
mkdir -p "$root/src/crispen"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/src/crispen"
bwrap --bind "$root" / --proc /proc --dev /dev --tmpfs /tmp --unshare-net \
  --setenv PATH /usr/bin:/bin /bin/bash -c '
    set -e
    cd /src/crispen
    echo "Debian $(cat /etc/debian_version), no Qt package installed"
    cmake -S . -B /tmp/noqt -DCRISPEN_BUILD_APP=OFF
    cmake --build /tmp/noqt -j"$(nproc)"
    cd /tmp/noqt && ctest --output-on-failure -j"$(nproc)"'
