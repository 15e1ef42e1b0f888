#!/usr/bin/env bash
# Builds everything (installing what is missing) and renders the demo: the
# built-in performer at 1280x720 for four seconds at the default settings,
# "Auto Morph" included, as a video and a contact sheet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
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
echo "Windows plug-in: $(pwd)/build/windows/Qimlab_Silkrun.dll"
