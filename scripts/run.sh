#!/bin/sh
# Installs what ZEB needs, builds the editor (and its help file, which it
# reads at run time; the tests are scripts/test.sh's) and starts it with any
# arguments given (a file to open, --console=terminal, ...).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zeb -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/default/zeb "$@"
