#!/usr/bin/env bash
# Builds only the web page: the effect and its host core in WebAssembly with
# Debian's Emscripten, into build/web/page (index.html, silkrun.js,
# silkrun.wasm, the presets and the control descriptions). Serve that folder:
#   python3 -m http.server --bind 127.0.0.1 8000 --directory build/web/page
# and open http://127.0.0.1:8000/ in a browser with WebGL2.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh --web
# Debian's Emscripten finds its JavaScript tools in Debian's Node folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DSILKRUN_TESTS=OFF >/dev/null
cmake --build build/web -j"${SILKRUN_JOBS:-$(nproc)}"
echo "The page is in build/web/page: python3 -m http.server --bind 127.0.0.1 8000 --directory build/web/page"
