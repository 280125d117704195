#!/usr/bin/env bash
# Figures of the browser build, printed (not asserted): page load to first frame in headless
# chromium, the frame cost (engine tick, view, both) of the same frames of play in WebAssembly (node)
# against native, on the level that builds the most components, mid-run; the page's own frame and
# drawing on that level mid-run and at the finish; the .wasm size raw and gzipped, and the one-file
# export's size. Levels are numbered from 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --web --browser
bash scripts/web.sh --single-file
export NODE_PATH=/usr/share/nodejs
log=build/web/build.log
cmake --build build/web --target ravelio_frame_cost >> "$log" 2>&1 || { echo "web-bench: see $log" >&2; exit 1; }
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF > /dev/null
cmake --build build/release --target ravelio_frame_cost > /dev/null
native=$(build/release/bench/frame_cost/ravelio_frame_cost assets 1000)
wasm=$(node --no-experimental-fetch build/web/bench/frame_cost/ravelio_frame_cost.js /assets 1000)
echo "$native"
echo "$wasm"
figure() { sed -nE "s/^$2: ([0-9.]+) us.*/\1/p" <<< "$1"; }
view() { sed -nE 's/^frame cost: [0-9.]+ us engine \+ ([0-9.]+) us view.*/\1/p' <<< "$1"; }
awk -v n="$(figure "$native" 'frame cost')" -v w="$(figure "$wasm" 'frame cost')" \
    -v fn="$(view "$native")" -v fw="$(view "$wasm")" \
    -v vn="$(figure "$native" 'view of 1000 objects')" -v vw="$(figure "$wasm" 'view of 1000 objects')" \
  'BEGIN { printf "wasm against native on the same frames: engine %.2fx, view %.2fx, frame (both) %.2fx (goal 1.5x); view of 1000 objects %.2fx\n", w / n, fw / fn, (w + fw) / (n + fn), vw / vn }'
cd web && node test/bench.mjs ../build/web/dist
