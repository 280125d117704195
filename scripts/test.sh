#!/usr/bin/env bash
# Builds and runs the whole test suite, then the browser test (scripts/web-test.sh).
#   --sanitize: the native suite only, under AddressSanitizer + UndefinedBehaviorSanitizer
#   (float-to-integer overflow included).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/debug; extra=(-DRAVELIO_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build/sanitize; extra=(-DRAVELIO_SANITIZE=ON -DRAVELIO_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${extra[@]}" > /dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
[ "${1:-}" = "--sanitize" ] || bash scripts/web-test.sh
