#!/usr/bin/env bash
# Lists the mutable static-storage variables of the shipped win64 objects
# (the game program and the plug-in): every symbol nm puts in .data or
# .bss, without section names, guard variables and the compiler's own.
# Run after `scripts/build.sh win64`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
objects=$(find build/win64/src -name '*.obj' | sort)
for o in $objects; do
  # Objects of sources since moved or deleted stay in the build folder.
  source=$(echo "$o" | sed -E 's#^build/win64/(src/(trackplay/)?)CMakeFiles/[^/]+\.dir/#\1#; s#\.obj$##')
  [ -f "$source" ] || continue
  x86_64-w64-mingw32-nm -C "$o" | awk -v f="${o#build/win64/src/}" '
    $2 ~ /^[bBdD]$/ && $3 !~ /^\./ && $0 !~ /guard variable|__|\.refptr/ {
      $1 = ""; $2 = ""; sub(/^  /, ""); print f ": " $0 }'
done | tee /dev/stderr | wc -l | sed 's/^/mutable statics: /'
