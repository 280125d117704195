#!/usr/bin/env bash
# Builds and runs the whole test suite, then the browser test (scripts/web-test.sh).
#   --sanitize: the native suite is built and run under AddressSanitizer + UndefinedBehaviorSanitizer
#   (float-to-integer overflow included), in build/sanitize; the browser test follows as usual.
#   --no-browser: the native suite only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/debug; extra=(-DRAVELIO_BENCH=ON); browser=1
for arg in "$@"; do
  case "$arg" in
    --sanitize)
      build=build/sanitize; extra=(-DRAVELIO_SANITIZE=ON -DRAVELIO_BENCH=OFF)
      export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
      export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ;;
    --no-browser) browser=0 ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${extra[@]}" > /dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
[ "$browser" = 0 ] || bash scripts/web-test.sh
