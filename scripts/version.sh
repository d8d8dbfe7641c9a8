#!/usr/bin/env bash
# Prints the program's version, as project() in CMakeLists.txt gives it:
# the one place it is written.
set -euo pipefail
sed -n 's/^project(Quorbix VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
