#!/usr/bin/env bash
# Fails when anything of Qt reached a build configured without it
# (-DCRISPEN_BUILD_APP=OFF): a Qt include folder on a compile line, a Qt
# header among the headers the compiler read, or a Qt library linked into a
# program. Checks the build folder given (default build-posix/), which must
# have been configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON.
#
#   bash scripts/check_no_qt.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-posix}

commands=$dir/compile_commands.json
[[ -f $commands ]] || { echo "check_no_qt.sh: $commands is missing" >&2; exit 1; }
found=false
if grep -E 'qt[56]|/Qt[A-Z]' "$commands"; then
  echo "A Qt folder is on a compile line of $dir (above)." >&2
  found=true
fi
# The compiler's own record of every header each object read.
if find "$dir" \( -name '*.d' -o -name compiler_depend.make \) -print0 |
  xargs -0 -r grep -lE 'qt[56]/|/Qt[A-Z][A-Za-z]+/'; then
  echo "The objects above read Qt headers." >&2
  found=true
fi
programs=0
while IFS= read -r -d '' p; do
  libraries=$(ldd "$p" 2>/dev/null) || continue  # not a dynamic program
  programs=$((programs + 1))
  if grep -i 'libQt' <<<"$libraries"; then
    echo "$p is linked with Qt (above)." >&2
    found=true
  fi
done < <(find "$dir" -type f -perm -u+x ! -name '*.sh' -print0)
$found && exit 1
echo "No Qt in $dir: $(grep -c '"file"' "$commands") compile lines, the headers they read and $programs programs checked."
