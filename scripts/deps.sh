#!/usr/bin/env bash
# Installs what the build needs from Debian's packages. As root it installs with apt-get; otherwise
# it prints the exact command and stops.
#   --wasm: also em++; --web: also what the browser build needs; --browser: also chromium;
#   --fuzz: also clang with the libFuzzer runtime; --plots: also matplotlib (balance.sh --plots).
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev nlohmann-json3-dev libcli11-dev libbenchmark-dev)
for flag in "$@"; do
  case "$flag" in
    --wasm) packages+=(emscripten nodejs node-acorn) ;;
    --web)  # the browser build and its page; npm comes with some builds of nodejs
      packages+=(emscripten nodejs node-acorn python3)
      command -v npm > /dev/null || packages+=(npm) ;;
    --browser) packages+=(chromium) ;;  # the browser test
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;  # libFuzzer's runtime is only recommended by clang
    --plots) packages+=(python3 python3-matplotlib) ;;  # the balance tool's plots
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
