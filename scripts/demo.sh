#!/usr/bin/env bash
# Builds the Linux plug-in and fxhost (installing only what they need) and
# renders the demo: the built-in performer at 1280x720 for four seconds at the
# default settings, "Auto Morph" included, as a video and a contact sheet.
# `scripts/build.sh` builds the rest (Windows, macOS, OBS, sanitizers, tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh --demo
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSILKRUN_TESTS=OFF -DSILKRUN_WINDOWS=OFF \
  -DSILKRUN_MACOS=OFF -DSILKRUN_SANITIZER_STAGE=OFF -DSILKRUN_PROFILE_STAGE=OFF >/dev/null
cmake --build build -j"$(nproc)" --target Qimlab_Silkrun fxhost
mkdir -p out
./build/host/fxhost render build/Qimlab_Silkrun.so \
  --size 1280x720 --seconds 4 --fps 30 --set "Style=Auto Morph" \
  --output out/demo.mp4 --contact-sheet out/demo-sheet.png
# The README's still: a frame of the demo over its stage-grey background.
ffmpeg -nostdin -loglevel error -y -i out/demo.mp4 -vf "select=eq(n\,100)" -frames:v 1 \
  docs/demo-still.png
echo
echo "Demo video:     $(pwd)/out/demo.mp4"
echo "Contact sheet:  $(pwd)/out/demo-sheet.png"
echo "Still:          $(pwd)/docs/demo-still.png"
echo "Linux plug-in:  $(pwd)/build/Qimlab_Silkrun.so"
