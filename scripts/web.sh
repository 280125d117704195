#!/usr/bin/env bash
# Builds the browser game (the WebAssembly module with Debian's em++, the page with three.js from npm)
# and serves it on http://127.0.0.1:8080/.
#   --single-file  also writes one HTML file that plays from file:// (build/web/dist/ravelio.html), then exits
#   --build-only   builds and exits without serving
#   --port N       serves on port N instead of 8080
# Build output goes to build/web/build.log; an error names it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
single=0 serve=1 port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --single-file) single=1; serve=0 ;;
    --build-only) serve=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/deps.sh --web
mkdir -p build/web
log=$root/build/web/build.log
: > "$log"
fail() { echo "web.sh: $1 failed; see $log" >&2; tail -n 15 "$log" >&2; exit 1; }

# The page's tools and the browser test run on the distribution's own node (Debian 12: node 18).
node_version=$(node --version 2> /dev/null) || { echo "web.sh: node is not installed" >&2; exit 1; }
echo "web: node $node_version ($(command -v node))"
major=${node_version#v}; major=${major%%.*}
case "$major" in
  '' | *[!0-9]*) echo "web.sh: cannot read node's version '$node_version'" >&2; exit 1 ;;
esac
if [ "$major" -lt 18 ]; then
  echo "web.sh: node $node_version is too old: the page's packages need node 18 or newer" >&2
  exit 1
fi

if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "web: installing the page's packages from npm (three, esbuild, playwright-core)"
  (cd web && npm ci --no-audit --no-fund) >> "$log" 2>&1 || fail "npm ci"
fi

echo "web: building the WebAssembly module (em++)"
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds its JS optimizer's parser here
{ emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release &&
  cmake --build build/web --target ravelio_module; } >> "$log" 2>&1 || fail "the WebAssembly build"

echo "web: building the page"
flags=()
[ "$single" = 1 ] && flags+=(--single-file)
node web/build.mjs build/web/apps/web build/web/dist "${flags[@]}" 2>> "$log" || fail "the page build"
[ "$serve" = 1 ] || exit 0

echo "web: serving the game on http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/dist
