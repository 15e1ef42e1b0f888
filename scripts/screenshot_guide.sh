#!/usr/bin/env bash
# A picture of docs/guide.html as a browser shows it (headless Chromium), for
# a person to look over after scripts/make_guide.py: every strip, label and
# clip in place. The window is as tall as GUIDE_PAGE_HEIGHT (default: enough
# for the whole guide); the page's own background fills what is left below.
# usage: screenshot_guide.sh [OUT.png]   (default: out/guide-page.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/guide-page.png}
mkdir -p "$(dirname "$out")"
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || { echo "screenshot_guide.sh: needs chromium (bash scripts/install_deps.sh --guide)" >&2; exit 2; }
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Flags for a machine without a desktop or a network: no GPU, no sandbox for
# root, none of the browser's own connections.
"$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --window-size=1040,"${GUIDE_PAGE_HEIGHT:-26000}" \
  --hide-scrollbars --autoplay-policy=no-user-gesture-required \
  --virtual-time-budget=10000 --screenshot="$out" "file://$root/docs/guide.html" \
  >/dev/null 2>&1
echo "wrote $out"
