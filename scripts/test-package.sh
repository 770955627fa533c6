#!/usr/bin/env bash
# Tests the Debian package as a user would meet it: builds it
# (scripts/package.sh, lintian included), installs it with apt-get into a
# clean Debian 12 root, and checks there that `voxira /?` and `--version`
# print their text, that `man -w voxira` finds the page, and that
# `voxira Hello` on that soundless system gives the two error lines, says
# nothing and exits 0 within a couple of seconds.
#
# The clean root comes from scripts/debian-root.sh (made once, then cached).
# Everything mounted for the chroot lives in a mount namespace of its own,
# so it vanishes with the test, whatever happens. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

if [[ $(id -u) != 0 ]]; then
  echo "$0: needs root (chroot, mounts)" >&2
  exit 1
fi

bash scripts/package.sh
debs=(dist/voxira_*.deb)
deb=${debs[0]}

work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-package-test.XXXXXX")
# The mounts are gone with the namespace; --one-file-system guards anyway.
trap 'rm -rf --one-file-system "$work"' EXIT
root="$work/root"
bash scripts/debian-root.sh bookworm "$root" man-db
cp "$deb" "$root/tmp/"
cp tests/e2e/about.txt "$root/tmp/about.txt"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Downloaded packages are kept between runs, beside the cached roots.
archives=${VOXIRA_ROOT_CACHE:-/var/cache/voxira}/apt-archives
mkdir -p "$archives/partial"

unshare --mount --fork bash -s "$root" "/tmp/$(basename "$deb")" "$archives" <<'INSIDE'
set -euo pipefail
root=$1
deb=$2
archives=$3
mount --make-rprivate /
mount -t proc proc "$root/proc"
# A /dev with the few plain devices that programs need and no sound card.
mount -t tmpfs -o mode=0755 dev "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
ln -s /proc/self/fd "$root/dev/fd"
mount -t tmpfs -o mode=1777 tmp "$root/dev/shm" 2>/dev/null || true
mount --bind "$archives" "$root/var/cache/apt/archives"

in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

log=$(mktemp)
if ! in_root env DEBIAN_FRONTEND=noninteractive sh -c \
  "apt-get update -qq && apt-get install -y -qq --no-install-recommends '$deb'" >"$log" 2>&1; then
  cat "$log" >&2
  echo "FAIL: apt-get could not install the package" >&2
  exit 1
fi
rm -f "$log"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# arguments | the file stdout must equal
printf 'voxira 20070605\n' >"$root/tmp/version.txt"
for case in "/?|/tmp/about.txt" "--version|/tmp/version.txt"; do
  arg=${case%%|*}
  code=0
  in_root voxira "$arg" >"$root/tmp/out" 2>"$root/tmp/err" || code=$?
  if cmp -s "$root/tmp/out" "$root${case#*|}" && [[ ! -s "$root/tmp/err" && $code == 0 ]]; then
    pass "voxira $arg prints its text"
  else
    fail "voxira $arg: exit $code, stderr '$(cat "$root/tmp/err")', stdout '$(head -c 200 "$root/tmp/out")'"
  fi
done

page=$(in_root man -w voxira 2>&1) || true
[[ "$page" == /usr/share/man/man1/voxira.1.gz ]] && pass "man -w voxira finds $page" ||
  fail "man -w voxira said '$page'"
in_root man voxira 2>/dev/null | grep -q 'EXIT STATUS' && pass "man voxira shows the page" ||
  fail "man voxira does not show the page"

want=$'VOXIRA ERROR: Speech engine failed to initialize!\nVOXIRA ERROR: Error: no compatible speech engine found.'
code=0
start=$(date +%s.%N)
in_root voxira Hello >"$root/tmp/out" 2>"$root/tmp/err" </dev/null || code=$?
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
if [[ "$(cat "$root/tmp/err")" == "$want" && ! -s "$root/tmp/out" && $code == 0 ]] &&
  awk -v s="$elapsed" 'BEGIN { exit !(s < 3) }'; then
  pass "voxira Hello without sound: the two error lines and exit 0 after ${elapsed}s"
else
  fail "voxira Hello without sound: exit $code after ${elapsed}s, stderr '$(cat "$root/tmp/err")', stdout '$(cat "$root/tmp/out")'"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
INSIDE
