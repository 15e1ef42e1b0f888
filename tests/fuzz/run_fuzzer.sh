#!/usr/bin/env bash
# Replays every saved regression input of a fuzz target, then fuzzes it for a
# bounded time. A crash leaves its input in the work folder and fails; add it
# to the target's folder in tests/fuzz/regressions once it is fixed.
#
# usage: run_fuzzer.sh FUZZER REGRESSIONS_DIR SECONDS
set -euo pipefail
fuzzer=$1 regressions=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

inputs=("$regressions"/*)
if [ -e "${inputs[0]}" ]; then
  "$fuzzer" -runs=1 "${inputs[@]}"
fi
mkdir -p "$work/corpus"
cp "$regressions"/* "$work/corpus/" 2>/dev/null || true
cd "$work"
"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/" corpus
