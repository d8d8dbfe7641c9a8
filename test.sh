#!/usr/bin/env bash
# Sets up this machine, builds all three builds and the release archives
# and runs every test: the native suites, the Windows suites under wine64,
# the inspection of the 32-bit binaries and of both archives, and a short
# run of each fuzz target (the clang fuzz build). Exits non-zero if
# anything failed.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh || exit 1
scripts/build.sh native win64 win32 fuzz || exit 1
# The release archives, built once: the win32 inspection and the win64
# first-run test take them as they are.
scripts/package.sh || exit 1

status=0
echo "== native tests"
ctest --preset native || status=1
echo "== win64 tests (wine64)"
scripts/wine-session.sh ctest --preset win64 || status=1
echo "== win32 inspection"
ctest --preset win32 || status=1
echo "== fuzz targets (a short fixed run over their corpora)"
ctest --preset fuzz || status=1

if [ $status -eq 0 ]; then echo "test.sh: all passed"; else echo "test.sh: FAILED"; fi
exit $status
