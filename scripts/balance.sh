#!/usr/bin/env bash
# The balancing tool: builds `ravelio` in Release and runs `ravelio balance` with the given options
# (see `./scripts/balance.sh --help`). With `--plots DIR` it also writes the table as JSON and draws
# its plots into DIR (finish_row, economy, upgrades, duration; matplotlib from Debian's packages).
#   ./scripts/balance.sh --check                    the designer's targets on the shipped data
#   ./scripts/balance.sh --levels 10 --seeds 3 --models strong,random --plots build/balance
set -euo pipefail
cd "$(dirname "$0")/.."
plots=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --plots) plots="${2:?--plots takes a folder}"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
bash scripts/deps.sh ${plots:+--plots}
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build build/release --target ravelio > /dev/null
if [ -z "$plots" ]; then
  exec build/release/ravelio balance "${args[@]}"
fi
mkdir -p "$plots"
status=0
build/release/ravelio balance "${args[@]}" --json "$plots/balance.json" || status=$?
# Debian's matplotlib goes with Debian's python, whatever else comes first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" scripts/balance_plots.py "$plots/balance.json" "$plots"
exit $status
