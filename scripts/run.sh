#!/bin/sh
# Installs what ZEB needs, builds it and starts the editor with any arguments
# given (a file to open, --console=terminal, ...).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/default/zeb "$@"
