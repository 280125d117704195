#!/usr/bin/env bash
# The browser test: builds the browser game and its one-file export, then plays them in Debian's
# chromium (headless, phone-sized, touch) with playwright-core. Screenshots go to
# build/web/test-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --web --browser
bash scripts/web.sh --single-file
cd web
node test/view_test.mjs ../build/web/dist ../build/web/test-artifacts
node test/web_test.mjs ../build/web/dist ../build/web/test-artifacts
node test/feel_test.mjs ../build/web/dist
