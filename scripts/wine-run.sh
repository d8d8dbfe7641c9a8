#!/usr/bin/env bash
# Runs one Windows program under wine64 and returns its exit code. Used as
# CMake's cross-compiling emulator. Inside a wine session (wine-session.sh)
# it uses the session's display and server; alone it brings up its own.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
wine_prepare_prefix
own_display=0
if [ -z "${QUORBIX_WINE_SESSION:-}" ]; then
  xvfb_start || exit 125
  own_display=1
fi
wine "$@"
rc=$?
if [ "$own_display" = 1 ]; then
  wineserver -k >/dev/null 2>&1 || true
  xvfb_stop
fi
exit $rc
