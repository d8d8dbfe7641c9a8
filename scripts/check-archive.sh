#!/usr/bin/env bash
# Inspects a release archive of scripts/package.sh: the files a player
# needs (the game, its plug-in, every skin of assets/skins, README.txt),
# binaries free of debug data and symbols, and the checks of
# check-binaries.sh on the game and the plug-in.
# Usage: check-archive.sh i686|x86_64 ARCHIVE
set -u
arch=$1
archive=$2
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ -f "$archive" ] || { echo "$archive: missing (scripts/package.sh makes it)"; exit 1; }
status=0
listing=$(unzip -Z1 "$archive") || { echo "$archive: not readable as a zip archive"; exit 1; }
wanted=(Quorbix.exe Plugins/pin_trackplay.dll README.txt)
for skin in "$scripts"/../assets/skins/*/; do
  wanted+=("skins/$(basename "$skin")/skin.dat")
done
for file in "${wanted[@]}"; do
  if ! printf '%s\n' "$listing" | grep -qxF "$file"; then
    echo "$archive: $file is missing"
    status=1
  fi
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$archive" -d "$unpacked" || exit 1
case "$arch" in
  i686) objdump=i686-w64-mingw32-objdump ;;
  *) objdump=x86_64-w64-mingw32-objdump ;;
esac
for binary in Quorbix.exe Plugins/pin_trackplay.dll; do
  [ -f "$unpacked/$binary" ] || continue
  if $objdump -h "$unpacked/$binary" | grep -q ' \.debug'; then
    echo "$archive: $binary carries debug data"
    status=1
  fi
  if $objdump -t "$unpacked/$binary" | grep -q '^\['; then
    echo "$archive: $binary carries a symbol table"
    status=1
  fi
done
"$scripts/check-binaries.sh" "$arch" "$unpacked/Quorbix.exe" "$unpacked/Plugins/pin_trackplay.dll=PLUG_IN" || status=1
[ $status -eq 0 ] && echo "$archive: complete, stripped"
exit $status
