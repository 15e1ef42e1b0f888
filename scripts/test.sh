#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# A test that fails is run once more on its own, and both runs are in the
# log: a test that passes alone failed only beside the rest of the suite
# (once, a view under a loaded virtual X server did not end), which is worth
# knowing but not a fault of the change under test.
if ! ctest --output-on-failure -j"$(nproc)" "$@"; then
  echo "== scripts/test.sh: running the failed tests once more, alone"
  ctest --output-on-failure --rerun-failed
fi
