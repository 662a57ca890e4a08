#!/bin/sh
# Runs the ANSI reader's fuzz target for a bounded time.
#   run_fuzz.sh FUZZER WORK_DIR DICTIONARY [SEED_DIR]
# New inputs and any crash go to WORK_DIR; SEED_DIR (the ANSI corpus, or
# $ZEB_CORPUS_DIR) is only read. ZEB_FUZZ_SECONDS sets the time (default 60).
set -e
fuzzer=$1
work=$2
dict=$3
seeds=${ZEB_CORPUS_DIR:-$4}
mkdir -p "$work/inputs"
if [ -n "$seeds" ] && [ -d "$seeds" ]; then
  set -- "$work/inputs" "$seeds"
else
  echo "no seed corpus at '$seeds': starting from the dictionary alone"
  set -- "$work/inputs"
fi
exec "$fuzzer" -max_total_time="${ZEB_FUZZ_SECONDS:-60}" -timeout=10 -max_len=16384 \
  -dict="$dict" -artifact_prefix="$work/" -print_final_stats=1 "$@"
