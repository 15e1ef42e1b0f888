#!/usr/bin/env bash
# Rewrites the reference frames in tests/reference whose picture changed, on
# purpose: prints each changed case and by how much, and stacks their
# old | new | difference sheets into build/tests/reference-frames/updates.png.
# Commit the new references with a message that says why the picture changed.
#
# Builds and runs under the shared build lock (/tmp/silkrun-cpu.lock, or
# $SILKRUN_CPU_LOCK) when it exists; do not call it from inside that lock.
set -euo pipefail
cd "$(dirname "$0")/.."

lock="${SILKRUN_CPU_LOCK:-/tmp/silkrun-cpu.lock}"
locked() {
    if [[ -e "$lock" ]]; then flock "$lock" "$@"; else "$@"; fi
}

[[ -f build/CMakeCache.txt ]] || locked cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
locked cmake --build build -j"$(nproc)" --target silkrun_gl_tests >/dev/null

out=build/tests/reference-frames
rm -f "$out"/*/update.png "$out/updates.png"
SILKRUN_UPDATE_REFERENCES=1 locked build/tests/silkrun_gl_tests \
    --gtest_filter='*ReferenceFrames*' --gtest_brief=1 | grep '^updated ' || true

mapfile -t sheets < <(ls "$out"/*/update.png 2>/dev/null || true)
if ((${#sheets[@]} == 0)); then
    echo "every reference frame is unchanged"
    exit 0
fi
if ((${#sheets[@]} == 1)); then
    cp "${sheets[0]}" "$out/updates.png"
else
    inputs=()
    for sheet in "${sheets[@]}"; do inputs+=(-i "$sheet"); done
    ffmpeg -loglevel error -y "${inputs[@]}" \
        -filter_complex "vstack=inputs=${#sheets[@]}" "$out/updates.png"
fi
echo "old | new | difference, one row per changed case: $out/updates.png"
for sheet in "${sheets[@]}"; do echo "  $(basename "$(dirname "$sheet")")"; done
git status --short tests/reference
