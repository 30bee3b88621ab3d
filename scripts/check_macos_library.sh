#!/usr/bin/env bash
# Fails when the code that must run on macOS 10.13 (the core and
# crispenctl: everything in src/ but the window) uses a C++ library feature
# that Apple's libc++ offers only from macOS 10.15 on: std::filesystem and
# the integer std::to_chars / std::from_chars. The Linux build cannot tell,
# since libstdc++ has them everywhere.
#
#   bash scripts/check_macos_library.sh
set -euo pipefail
cd "$(dirname "$0")/.."

pattern='std::filesystem|std::(to|from)_chars|#include <(filesystem|charconv)>'
if git ls-files 'src/*.cpp' 'src/*.h' | grep -v '^src/app/' | xargs grep -nE "$pattern"; then
  echo "The lines above use what Apple's libc++ has only from macOS 10.15 on; the core" >&2
  echo "and crispenctl must build for macOS 10.13 (see README, Building on macOS)." >&2
  exit 1
fi
echo "No C++ library feature gated at macOS 10.15 in the core or crispenctl."
