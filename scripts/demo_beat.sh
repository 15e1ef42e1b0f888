#!/usr/bin/env bash
# Silkrun following music: ffmpeg makes an eight-second drum loop at 128 BPM
# (kick on every beat, snare on two and four, hats between: nothing fetched),
# and fxhost renders the built-in performer over it with "Beat Kick" up, its
# beat taken from the loop (--audio), into out/beat-demo.mp4 with the sound.
# Run scripts/demo.sh (or scripts/build.sh) first to build fxhost.
set -euo pipefail
cd "$(dirname "$0")/.."
FXHOST=build/host/fxhost
PLUGIN=build/Qimlab_Silkrun.so
if [[ ! -x $FXHOST || ! -f $PLUGIN ]]; then
  echo "build fxhost and the plug-in first: bash scripts/demo.sh" >&2
  exit 1
fi
BPM=128
mkdir -p out
# tau: time since the last beat; beat: which beat of the bar.
KICK="0.8*sin(2*PI*(55+90*exp(-30*tau))*tau)*exp(-14*tau)"
SNARE="0.35*(random(0)*2-1)*exp(-25*tau)*mod(beat,2)"
HAT="0.06*(random(1)*2-1)*exp(-120*mod(t+30/$BPM,60/$BPM))"
EXPR="$KICK+$SNARE+$HAT"
EXPR=${EXPR//tau/mod(t,60/$BPM)}
EXPR=${EXPR//beat/floor(t*$BPM/60)}
ffmpeg -nostdin -loglevel error -y -f lavfi -i "aevalsrc='$EXPR':s=44100:d=8" out/drum-loop.wav
"$FXHOST" render "$PLUGIN" --size 1280x720 --seconds 8 --fps 30 \
  --set "Style=Auto Morph" --set "Beat Kick=1" \
  --audio out/drum-loop.wav --output out/beat-demo.mp4
echo
echo "Drum loop:  $(pwd)/out/drum-loop.wav"
echo "Beat demo:  $(pwd)/out/beat-demo.mp4"
