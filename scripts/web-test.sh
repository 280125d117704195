#!/usr/bin/env bash
# The browser test: builds the browser game and its one-file export, then plays them in Debian's
# chromium (headless, phone-sized, touch) with playwright-core, and edits, play-tests and saves a level
# in the level editor (the saved file is then checked and played by the command-line game). Screenshots go to
# build/web/test-artifacts/. The command-line game is built too (build/release), so that a run
# recorded in the page is replayed there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --web --browser
bash scripts/web.sh --single-file
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
{ cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF "${launcher[@]}" &&
  cmake --build build/release --target ravelio; } >> build/web/build.log 2>&1 ||
  { echo "web-test: the command-line game did not build; see build/web/build.log" >&2; exit 1; }
export RAVELIO_BIN=$PWD/build/release/ravelio
cd web
node test/view_test.mjs ../build/web/dist ../build/web/test-artifacts
node test/web_test.mjs ../build/web/dist ../build/web/test-artifacts
node test/feel_test.mjs ../build/web/dist
node test/editor_test.mjs ../build/web/dist ../build/web/test-artifacts
