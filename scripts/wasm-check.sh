#!/usr/bin/env bash
# Compiles every library target with Debian's em++ to keep the code portable to the browser build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --wasm
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_LIBS_ONLY=ON > /dev/null
cmake --build build/wasm
