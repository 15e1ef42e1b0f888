#!/usr/bin/env bash
# Configures and builds everything: the Linux plug-in, the Windows plug-in and
# the macOS bundle (cross-built), fxhost, the OBS filter, the sanitizer and profiling builds and
# the tests. Every stage is switched on here, so a build folder the demo
# configured leanly is made whole again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSILKRUN_TESTS=ON -DSILKRUN_WINDOWS=ON \
  -DSILKRUN_MACOS=ON -DSILKRUN_SANITIZER_STAGE=ON -DSILKRUN_PROFILE_STAGE=ON >/dev/null
cmake --build build -j"$(nproc)"
