#!/usr/bin/env bash
# Builds the WebAssembly render command for node into build-web/:
#   node build-web/plorvane-render.js --render FILE.bmp [--size WxH] [--seed N]
# reads the settings file of $PLORVANE_HOME as `plorvane --render` does and
# writes the same picture. And the web page, in build-web/page/ (plorvane.html
# with its script, style, plorvane.js and plorvane.wasm): a folder to serve
# over http as it is. Installs what it needs (Debian's emscripten and
# nodejs) when it is missing; as root it installs with apt-get, as another
# user through sudo.
#   BUILD_DIR=... bash scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh emscripten nodejs
# Debian's emscripten finds its node modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build_dir=${BUILD_DIR:-build-web}
emcmake cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPLORVANE_BENCH=OFF \
  -DPLORVANE_QT=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target plorvane-render plorvane-page
echo "built $build_dir/plorvane-render.js and the page in $build_dir/page/"
