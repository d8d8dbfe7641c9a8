#!/usr/bin/env bash
# Takes the README's pictures from the real game under wine64 on a virtual
# display: the Beginner and Expert fields, the Options dialog, the credits
# scene, the pause, the question mark, the Best times window, the About box,
# and every other skin under assets/skins. Writes PNG files into
# docs/images/ (or the folder given).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
scripts/build.sh win64
out=${1:-docs/images}
mkdir -p "$out"
exec scripts/wine-session.sh python3 scripts/screenshots.py dist/win64 "$out"
