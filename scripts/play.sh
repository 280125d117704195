#!/usr/bin/env bash
# Builds the command-line game and plays it; arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF > /dev/null
cmake --build build/release --target ravelio > /dev/null
exec build/release/ravelio "$@"
