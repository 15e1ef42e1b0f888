#!/usr/bin/env bash
# Runs the Windows build in a real Windows process under Wine, with an Xvfb
# display started and stopped here: the Windows-only checks, fxhost.exe info,
# a render of the built-in performer compared with the Linux build's frames,
# and PNG in and out: fxhost.exe reads a PNG the Linux build wrote and writes
# one the Linux build reads back equal to its own render.
#
# usage: run_under_wine.sh WINDOWS_DIR LINUX_FXHOST LINUX_PLUGIN IMAGE_COMPARE
set -euo pipefail
windows_dir=$1 linux_fxhost=$2 linux_plugin=$3 image_compare=$4
# Both builds run the same shaders on the same Mesa rasteriser; what may differ
# is the C runtime's float maths behind the uniforms. Largest difference in any
# channel of any frame, in 8-bit steps:
tolerance=${WINE_FRAME_TOLERANCE:-2}
frames=8

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

for tool in wine Xvfb; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

display=
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display number"; exit 1; }
Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

export DISPLAY=":$display" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || { echo "FAIL: wineboot"; cat "$work/wineboot.log"; exit 1; }

cd "$windows_dir"
echo "== Windows-only checks"
timeout 300 wine silkrun_windows_checks.exe Qimlab_Silkrun.dll

echo "== fxhost.exe info"
timeout 300 wine fxhost.exe info Qimlab_Silkrun.dll | tr -d '\r' >"$work/info-windows.txt"
"$linux_fxhost" info "$linux_plugin" >"$work/info-linux.txt"
if ! diff -u "$work/info-linux.txt" "$work/info-windows.txt"; then
  echo "FAIL: the Windows plug-in describes itself differently"; exit 1
fi
echo "PASS: same information and parameters as the Linux build"

echo "== $frames frames of the built-in performer, Windows against Linux"
render=(--size 96x54 --frames "$frames" --fps 30 --quiet)
timeout 600 wine fxhost.exe render Qimlab_Silkrun.dll "${render[@]}" --output "Z:${work//\//\\}\\win%02d.pam"
"$linux_fxhost" render "$linux_plugin" "${render[@]}" --output "$work/linux%02d.pam"
status=0
echo "== fxhost.exe validate at a mid strictness"
timeout 900 wine fxhost.exe validate Qimlab_Silkrun.dll --strictness 5 | tr -d '\r' | tee "$work/validate.txt" | grep -v '^PASS' || true
grep -q '^[0-9]* passed, 0 failed$' "$work/validate.txt" || { echo "FAIL: the validator failed the Windows plug-in"; status=1; }
for i in $(seq -f '%02g' 0 $((frames - 1))); do
  "$image_compare" "$work/linux$i.pam" "$work/win$i.pam" "$tolerance" || status=1
done

echo "== PNG in and out: a square still from the Linux build through both builds"
"$linux_fxhost" render "$linux_plugin" --size 80x80 --frames 1 --quiet --set Style=Swirl \
  --output "$work/still.png"
# No --size: both take the still's own 80x80.
still=(--frames 2 --fps 30 --quiet --set "Hair Color=Copper")
timeout 300 wine fxhost.exe render Qimlab_Silkrun.dll "${still[@]}" \
  --input "Z:${work//\//\\}\\still.png" --output "Z:${work//\//\\}\\win.png"
"$linux_fxhost" render "$linux_plugin" "${still[@]}" --input "$work/still.png" --output "$work/linux.png"
"$image_compare" "$work/linux.png" "$work/win.png" "$tolerance" || status=1
# Any content passes at tolerance 255: this compares only the sizes.
"$image_compare" "$work/still.png" "$work/win.png" 255 >/dev/null || { echo "FAIL: not 80x80"; status=1; }
[ $status -eq 0 ] && echo "PASS: Windows frames match the Linux frames within $tolerance"
exit $status
