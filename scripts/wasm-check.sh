#!/usr/bin/env bash
# Compiles every target of the browser build with Debian's em++ (all libraries, the module, the
# frame-cost program), in the browser build's own folder: after web.sh only what it left out is built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --wasm
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/web
