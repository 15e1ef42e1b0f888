#!/usr/bin/env bash
# Builds both plug-ins and fxhost, then shows what a host sees of the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/host/fxhost info build/Qimlab_Silkrun.so
echo
echo "Linux plug-in:   $(pwd)/build/Qimlab_Silkrun.so"
echo "Windows plug-in: $(pwd)/build/windows/Qimlab_Silkrun.dll"
