#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a while.
#   scripts/fuzz.sh [seconds] [target...]     seconds per target (default 60); targets such as
#                                             store_file_fuzz (default: every fuzz/*_fuzz.cpp)
# Seeds come from fuzz/corpus/<name>/ (and the bundled level files); what a run finds is kept under
# build/fuzz/corpus/, a crashing input under build/fuzz/artifacts/, each run's log under build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --fuzz
seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in '' | *[!0-9]*) echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;; esac
build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVELIO_FUZZ=ON > /dev/null
cmake --build "$build"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets in fuzz/" >&2; exit 1; }
mkdir -p "$build/logs" "$build/artifacts"
failed=0
for t in "${targets[@]}"; do
  [ -x "$build/$t" ] || { echo "fuzz.sh: no fuzz target '$t'" >&2; exit 2; }
  corpus="$build/corpus/$t"
  seeds=("fuzz/corpus/${t%_fuzz}")
  [ "$t" = level_file_fuzz ] && [ -d assets/Levels ] && seeds+=(assets/Levels)
  mkdir -p "$corpus"
  log="$build/logs/$t.log"
  if "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$corpus" "${seeds[@]}" > "$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$t: ${runs:-?} executions in $seconds s, no fault"
  else
    failed=1
    echo "$t: FAILED, see $log" >&2
    tail -n 30 "$log" >&2
  fi
done
exit $failed
