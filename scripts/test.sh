#!/bin/sh
# Builds ZEB and runs the whole test suite: with GCC (the default build), with
# Clang, and under AddressSanitizer and UndefinedBehaviorSanitizer (GCC).
# ZEB_WERROR=1 in the environment makes every warning an error (CI does so).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
JOBS=$(nproc 2>/dev/null || echo 2)
WERROR=OFF
if [ -n "${ZEB_WERROR:-}" ] && [ "${ZEB_WERROR}" != 0 ]; then WERROR=ON; fi
for preset in default clang asan; do
  cmake --preset "$preset" -DZEB_WERROR="$WERROR"
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
done
