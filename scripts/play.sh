#!/usr/bin/env bash
# Builds the command-line game and runs it; arguments go to its play subcommand (try --help), or to
# another subcommand when the first argument names one: ./scripts/play.sh validate, ... store show.
# --headless (first) asks for the command-line game by name; today it is the only one.
# The set-up's own output (package installs, CMake, the compiler) goes to build/play-setup.log; the
# first run says in a line what it does, and a failure names the log.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = "--headless" ] && shift
mkdir -p build
log=build/play-setup.log
if [ ! -x build/release/ravelio ]; then
  echo "play.sh: first run: installing what is missing from Debian's packages and building the game" >&2
  echo "play.sh: in Release under build/release (this takes a few minutes; details: $log)" >&2
fi
: > "$log"
if ! bash scripts/deps.sh >> "$log" 2>&1; then
  echo "play.sh: the packages the game needs are missing or could not be installed (see $log):" >&2
  tail -n 3 "$log" >&2
  exit 1
fi
if ! { cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF &&
       cmake --build build/release --target ravelio; } >> "$log" 2>&1; then
  echo "play.sh: the build failed; see $log" >&2
  exit 1
fi
case "${1:-}" in
  play | validate | level | store | --help | -h) exec build/release/ravelio "$@" ;;
  *) exec build/release/ravelio play "$@" ;;
esac
