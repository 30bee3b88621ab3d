#!/bin/bash
# Packs the Mac disk image (run by the crispen-dmg target; bash 3.2, as
# macOS has it):
#
#   make_dmg.sh BUNDLE MACDEPLOYQT OUTPUT.dmg [CRISPENCTL]
#
# A copy of BUNDLE gets the Qt frameworks it links (macdeployqt), then an
# ad-hoc signature over everything in it: on Apple Silicon no unsigned code
# runs, and macdeployqt's edits void the linker's signature. The image holds
# the bundle, a link to /Applications and, when given, crispenctl (signed
# the same way). Ad-hoc is not Developer ID: Gatekeeper still refuses the
# downloaded image's app until the user allows it (see the README).
set -euo pipefail

if (($# < 3)); then
  echo "usage: make_dmg.sh BUNDLE MACDEPLOYQT OUTPUT.dmg [CRISPENCTL]" >&2
  exit 2
fi
bundle=$1
macdeployqt=$2
dmg=$3
cli=${4:-}

[[ -d $bundle ]] || { echo "make_dmg.sh: there is no bundle at $bundle" >&2; exit 1; }
if [[ ! -x $macdeployqt ]]; then
  echo "make_dmg.sh: macdeployqt was not found ($macdeployqt). It comes with Qt; configure" >&2
  echo "  with -DCRISPEN_MACDEPLOYQT=/path/to/Qt/bin/macdeployqt." >&2
  exit 1
fi
if [[ -n $cli && ! -x $cli ]]; then
  echo "make_dmg.sh: there is no program at $cli" >&2
  exit 1
fi

stage=$(mktemp -d "${TMPDIR:-/tmp}/crispen-dmg.XXXXXX")
trap 'rm -rf "$stage"' EXIT
name=$(basename "$bundle")

# A copy, so that the build's own bundle stays as the linker made it.
ditto "$bundle" "$stage/$name"
"$macdeployqt" "$stage/$name" -always-overwrite
codesign --force --deep --sign - "$stage/$name"
codesign --verify --deep --strict "$stage/$name"
if [[ -n $cli ]]; then
  cp "$cli" "$stage/crispenctl"
  codesign --force --sign - "$stage/crispenctl"
fi
ln -s /Applications "$stage/Applications"

rm -f "$dmg"
hdiutil create -volname Crispen -srcfolder "$stage" -fs HFS+ -format UDZO "$dmg"
echo "Wrote $dmg"
