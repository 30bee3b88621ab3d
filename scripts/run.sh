#!/usr/bin/env bash
# Builds the project and starts Crispen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/src/app/crispen "$@"
