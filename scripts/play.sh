#!/usr/bin/env bash
# Starts the game of an installed build folder (dist/win64) under wine64, on
# the user's display, or on a virtual one when there is none.
set -u
# A prefix of its own: the tests rewrite the settings of theirs.
export QUORBIX_WINEPREFIX="${QUORBIX_WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix-play}"
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
folder=$(cd "$1" && pwd)

# The display comes first: wine's helper processes start with the first
# wine command and keep the display they found.
virtual=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  xvfb_start || exit 1
  virtual=1
fi
wine_prepare_prefix

# The first time, with no skin chosen yet, the game takes skins\default
# beside itself.
cd "$folder"
if [ "$virtual" = 0 ]; then
  exec wine ./Quorbix.exe
fi
echo "No X display here: the game runs on the virtual display $DISPLAY."
echo "A screenshot goes to $QUORBIX_ROOT/build/run-shot.png once the window is up; stop the game with Ctrl-C."
title="Quorbix $("$QUORBIX_ROOT/scripts/version.sh")"
wine ./Quorbix.exe &
game=$!
trap 'kill $game 2>/dev/null; wineserver -k >/dev/null 2>&1; xvfb_stop' EXIT INT TERM
for _ in $(seq 1 120); do
  xdotool search --name "^$title\$" >/dev/null 2>&1 && break
  sleep 0.25
done
sleep 3
import -window root "$QUORBIX_ROOT/build/run-shot.png" 2>/dev/null && echo "Screenshot saved."
wait $game
