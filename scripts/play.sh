#!/usr/bin/env bash
# Builds the command-line game and runs it; arguments go to its play subcommand (try --help), or to
# another subcommand when the first argument names one: ./scripts/play.sh validate, ... store show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF > /dev/null
cmake --build build/release --target ravelio > /dev/null
case "${1:-}" in
  play | validate | store | --help | -h) exec build/release/ravelio "$@" ;;
  *) exec build/release/ravelio play "$@" ;;
esac
