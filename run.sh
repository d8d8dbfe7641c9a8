#!/usr/bin/env bash
# Sets up this machine, builds the game and starts it under wine64. With no
# X display available, it runs on a virtual one and saves a screenshot.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
scripts/build.sh win64
exec scripts/play.sh dist/win64
