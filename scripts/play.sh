#!/usr/bin/env bash
# Plays the game.
#   ./scripts/play.sh [--port N]   builds the browser game and serves it on http://127.0.0.1:8080/
#                                  (or port N): open the address in a browser, a phone-sized window
#                                  plays best
#   ./scripts/play.sh --headless [SUBCOMMAND] [OPTIONS]
#                                  builds the command-line game and runs it: its play subcommand
#                                  with the autopilot (try --headless --help), or the one named:
#                                  validate, level save, store show / reset
# Both install what is missing from Debian's packages (and the page's packages from npm). The
# command-line game's set-up output (package installs, CMake, the compiler) goes to
# build/play-setup.log; the first run says in a line what it does, and a failure names the log.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  --headless) shift ;;
  -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  '' | --port) exec bash scripts/web.sh "$@" ;;
  *) echo "play.sh: unknown option '$1': the browser game takes --port N; the command-line game's" \
          "options go after --headless (try --help)" >&2
     exit 2 ;;
esac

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
