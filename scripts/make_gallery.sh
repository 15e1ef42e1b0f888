#!/usr/bin/env bash
# Draws docs/presets.png: one frame of every preset in presets/ on the built-in
# performer, each labelled with the preset's name, four to a row. Run after a
# build (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
fxhost=build/host/fxhost
plugin=build/Qimlab_Silkrun.so
# DejaVu Sans Bold from fonts-dejavu-core (scripts/install_deps.sh).
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cell=320x180
columns=4
[ -x "$fxhost" ] || { echo "build first: bash scripts/build.sh"; exit 1; }
# fxhost's own stage grey, behind every cell and between them.
background=$("$fxhost" info "$plugin" --json |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["fxhost"]["stage_grey"])')
[ -f "$font" ] || { echo "missing $font: bash scripts/install_deps.sh"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=()
for preset in presets/*.json; do names+=("$(basename "$preset" .json)"); done
[ ${#names[@]} -gt 0 ] || { echo "no presets in presets/"; exit 1; }

i=0
for name in "${names[@]}"; do
  i=$((i + 1))
  # A second and a half in, the strands have grown and the look has settled.
  "$fxhost" render "$plugin" --preset "$name" --size "$cell" --frames 45 --fps 30 --bpm 120 \
    --quiet --output "$work/raw.png"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=$background:s=$cell" -i "$work/raw.png" \
    -filter_complex "[0:v][1:v]overlay=format=auto,drawtext=fontfile=$font:text='$name':x=10:y=h-30:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=6" \
    -frames:v 1 "$work/cell$(printf %03d "$i").png"
done

rows=$(( (${#names[@]} + columns - 1) / columns ))
ffmpeg -nostdin -loglevel error -y -framerate 1 -i "$work/cell%03d.png" \
  -vf "tile=${columns}x${rows}:padding=4:margin=4:color=$background" -frames:v 1 docs/presets.png
echo "wrote docs/presets.png (${#names[@]} presets)"
