#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; arguments go to each (--benchmark_filter=...).
# --summary [NAME...]: builds and runs only the summary of figures (each a ratio against a baseline
# measured in the same run); names pick figures whose name contains them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The release folder is shared with play.sh, which builds without benchmarks: ask for them here.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=ON > /dev/null
if [ "${1:-}" = "--summary" ]; then
  shift
  cmake --build build/release --target bench_summary
  exec build/release/bench_summary "$@"
fi
# Only the benchmark programs: the folder also holds the game, and the tests need not be built here.
shopt -s nullglob
targets=()
for src in bench/*.cpp; do targets+=("bench_$(basename "$src" .cpp)"); done
if [ ${#targets[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark sources in bench/" >&2
  exit 1
fi
# The summary and the frame-cost program are built too, so that every benchmark program compiles.
cmake --build build/release --target "${targets[@]}" bench_summary ravelio_frame_cost
for t in "${targets[@]}"; do "build/release/$t" "$@"; done
