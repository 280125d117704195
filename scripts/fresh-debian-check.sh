#!/usr/bin/env bash
# Checks the README's set-up on a fresh Debian 12 machine: a new minimal Debian 12 root
# (debootstrap --variant=minbase bookworm), the committed repository cloned into it, and the two
# README commands run there as root with nothing preinstalled: ./scripts/play.sh (until it serves the
# page), ./scripts/play.sh --headless (one level), then ./scripts/test.sh (the suite and the browser
# test). Slow (it installs every package and builds from scratch): run it by hand before a release,
# not in CI.
#   sudo scripts/fresh-debian-check.sh [--dir D] [--rev REV] [--port N] [--mirror URL]
#     --dir D     work folder outside the repository (default /tmp/ravelio-fresh-debian): D/base keeps
#                 the downloaded Debian root for later runs, D/run is the machine of this run
#     --rev REV   the commit to check (default HEAD); uncommitted changes are not part of the check
#     --port N    the port play.sh serves on inside the root (default 18916)
# Needs root, debootstrap and git. The host's CA bundle is copied in, so that npm trusts what this
# machine trusts. The full output goes to D/check.log; the key lines are printed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir=/tmp/ravelio-fresh-debian rev=HEAD port=18916 mirror=http://deb.debian.org/debian
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir="${2:?--dir needs a folder}"; shift ;;
    --rev) rev="${2:?--rev needs a commit}"; shift ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --mirror) mirror="${2:?--mirror needs a URL}"; shift ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fresh-debian-check: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian-check: run as root (debootstrap and chroot need it)" >&2; exit 2; }
for tool in debootstrap git chroot mount; do
  command -v "$tool" > /dev/null || { echo "fresh-debian-check: $tool is missing" >&2; exit 2; }
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
case "$dir/" in
  "$repo"/*) echo "fresh-debian-check: the work folder must lie outside the repository ($repo)" >&2; exit 2 ;;
esac
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
base=$dir/base run=$dir/run log=$dir/check.log
: > "$log"
say() { echo "fresh-debian-check: $*" | tee -a "$log"; }

# The run's mounts come off before anything of the run is removed; rm never crosses into a mount.
mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2> /dev/null || true; done
  mounts=()
}
trap unmount_all EXIT
bind() {  # bind TYPE-OR-SOURCE TARGET [mount options...]
  local source=$1 target=$run$2; shift 2
  mkdir -p "$target"
  mount "$@" "$source" "$target"
  mounts+=("$target")
}

if [ ! -x "$base/bin/bash" ]; then
  say "debootstrap --variant=minbase bookworm into $base"
  rm -rf --one-file-system "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >> "$log" 2>&1
fi
if [ -e "$run" ]; then
  if grep -q " $run/" /proc/mounts; then
    echo "fresh-debian-check: $run still has mounts (another check running?)" >&2; exit 1
  fi
  rm -rf --one-file-system "$run"
fi
cp -a "$base" "$run"

# What a Debian 12 installation has: the release, its updates and its security updates.
cat > "$run/etc/apt/sources.list" << EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://security.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$run/etc/resolv.conf"
mkdir -p "$run/etc/ssl/certs"
cp /etc/ssl/certs/ca-certificates.crt "$run/etc/ssl/certs/ca-certificates.crt"
cp /etc/ssl/certs/ca-certificates.crt "$run/etc/ssl/host-ca-bundle.crt"  # kept if ca-certificates rebuilds the other
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
bind tmpfs /dev/shm -t tmpfs -o mode=1777  # chromium's shared memory
# Downloaded packages are kept for the next run (they are still installed afresh each time).
mkdir -p "$dir/apt-archives/partial"
bind "$dir/apt-archives" /var/cache/apt/archives --bind

say "cloning $commit ($(git -C "$repo" log -1 --format=%s "$commit" | cut -c1-70))"
git clone --quiet --no-hardlinks "$repo" "$run/root/ravelio" >> "$log" 2>&1
git -C "$run/root/ravelio" checkout --quiet --detach "$commit"

inside() {
  chroot "$run" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NODE_EXTRA_CA_CERTS=/etc/ssl/host-ca-bundle.crt /bin/bash -c "cd /root/ravelio && $1"
}
status=0
step() {  # step NAME COMMAND: runs COMMAND in the root, its output to the log, and says how it went
  local start=$SECONDS rc=0
  say "$1: running"
  echo "$2" >> "$log"
  inside "$2" >> "$log" 2>&1 || rc=$?
  say "$1: exit $rc after $((SECONDS - start)) s"
  [ "$rc" -eq 0 ] || status=1
  return 0
}

# 1. ./scripts/play.sh builds the browser game and serves it: wait for the page, fetch it, stop it.
step "./scripts/play.sh" "set -m; ./scripts/play.sh --port $port & pid=\$!
  get() { { exec 3<> /dev/tcp/127.0.0.1/$port && printf 'GET %s HTTP/1.0\\r\\n\\r\\n' \"\$1\" >&3 &&
            head -n 1 <&3 | tr -d '\\r'; } 2> /dev/null; }
  for i in \$(seq 1 3600); do
    if answer=\$(get /); then
      echo \"play.sh served the game: / \$answer, /ravelio.wasm \$(get /ravelio.wasm)\"
      kill -- -\$pid; wait \$pid 2> /dev/null; exit 0
    fi
    kill -0 \$pid 2> /dev/null || { wait \$pid; exit 1; }
    sleep 1
  done
  kill -- -\$pid; exit 1"
# 2. ./scripts/play.sh --headless plays a level.
step "./scripts/play.sh --headless" "./scripts/play.sh --headless --levels 1 --data-dir /tmp/ravelio-data"
# 3. ./scripts/test.sh: the whole suite, then the browser test.
step "./scripts/test.sh" "./scripts/test.sh"

say "Debian $(cat "$run/etc/debian_version"), $(inside 'echo node $(node --version), npm $(npm --version)' 2>&1)," \
    "playwright-core $(inside "node -p \"require('./web/node_modules/playwright-core/package.json').version\"" 2>&1)," \
    "$(inside 'chromium --version' 2>&1 | head -n 1)"
grep -E '^(web: node|level [0-9]+:|100% tests passed|[0-9]+% tests passed|browser test|view test|play.sh served|HTTP/)' "$log" |
  sed 's/^/  /' || true
unmount_all
[ "$status" -eq 0 ] && say "passed" || say "FAILED (see $log)"
exit "$status"
