#!/usr/bin/env bash
# Configures and builds everything: the Linux plug-in, the Windows plug-in
# (cross-built), fxhost and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
