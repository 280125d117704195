#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; arguments go to each (--benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The release folder is shared with play.sh, which builds without benchmarks: ask for them here.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=ON > /dev/null
cmake --build build/release
shopt -s nullglob
benches=(build/release/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark programs in build/release" >&2
  exit 1
fi
for b in "${benches[@]}"; do "$b" "$@"; done
