#!/usr/bin/env bash
# Starts the game of an installed build folder (dist/win64) under wine64, on
# the user's display, or on a virtual one when there is none.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
folder=$(cd "$1" && pwd)
wine_prepare_prefix
cd "$folder"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec wine ./Quorbix.exe
fi
xvfb_start || exit 1
echo "No X display here: the game runs on the virtual display $DISPLAY."
echo "A screenshot goes to $QUORBIX_ROOT/build/run-shot.png after 5 seconds; stop the game with Ctrl-C."
wine ./Quorbix.exe &
game=$!
trap 'kill $game 2>/dev/null; wineserver -k >/dev/null 2>&1; xvfb_stop' EXIT INT TERM
sleep 5
import -window root "$QUORBIX_ROOT/build/run-shot.png" 2>/dev/null && echo "Screenshot saved."
wait $game
