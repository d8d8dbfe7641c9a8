#!/usr/bin/env bash
# Configures and builds the named presets (native, win64, win32; all three
# when none is named) and installs the Windows builds into dist/<build>/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(native win64 win32)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset"
  if [ "$preset" = win64 ] || [ "$preset" = win32 ]; then
    cmake --install "build/$preset" --prefix "dist/$preset" >/dev/null
  fi
done
