#!/usr/bin/env bash
# Writes the game's level files from the level templates: every assets/LevelTemplates/<name>.json
# becomes assets/Levels/<name>.json through `ravelio level save`, the saving tool's own form. Run it
# after editing a level template; the tests check that the two agree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIO_BENCH=OFF > /dev/null
cmake --build build/release --target ravelio > /dev/null
mkdir -p assets/Levels
for template in assets/LevelTemplates/*.json; do
  name=$(basename "$template" .json)
  build/release/ravelio level save "LevelTemplates/$name" "assets/Levels/$name.json" --assets-dir assets
done
