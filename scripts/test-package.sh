#!/usr/bin/env bash
# Tests the Debian package that debian/ builds, in a clean Debian 12 root
# that holds build-essential and nothing else (scripts/debian-root.sh, made
# once, then cached):
#   - `apt-get build-dep ./` installs the Build-Depends, and
#     `dpkg-buildpackage -us -uc -b` builds the package there, as an
#     unprivileged user, unit tests included; so the list is complete and the
#     build needs no root;
#   - lintian --pedantic finds no error and no warning (overrides aside) in
#     the packages built there and in the source package
#     (scripts/package.sh --source);
#   - the package installs with apt-get; `voxira /?` and `--version` print
#     their text, `man -w voxira` finds the page, and `voxira Hello` on that
#     soundless system gives the two error lines, says nothing and exits 0
#     within a couple of seconds;
#   - autopkgtest runs debian/tests against the installed package (the null
#     server: the clean root is the testbed): it speaks into a private null
#     sink, and what the sink heard is measured; first without flite (the
#     package only recommends it), with espeak-ng as the English voice, then
#     with flite's voice installed.
# The packages built there are copied to dist/. Everything mounted for the
# chroot lives in a mount namespace of its own, so it vanishes with the test,
# whatever happens. Needs root and what scripts/setup.sh --tests installs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh
# shellcheck source=tests/lib/measures.sh
source tests/lib/measures.sh
# shellcheck source=tests/lib/run.sh
source tests/lib/run.sh
# shellcheck source=tests/lib/verdicts.sh
source tests/lib/verdicts.sh

root_env=(env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive)
# Runs a command in the root.
in_root() { chroot "$root" "${root_env[@]}" "$@"; }
# The same, for a command that uses apt: the downloaded packages are shared
# with every other run of this test, and apt gives up at once on a cache that
# another apt holds, so the runs take turns.
apt_in_root() { flock "$archives/.voxira-lock" chroot "$root" "${root_env[@]}" "$@"; }
# Runs a command, showing its output only when it fails.
quietly() {
  local what=$1 log
  shift
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    rm -f "$log"
    echo "FAIL: $what" >&2
    exit 1
  fi
  rm -f "$log"
}

# The part that runs in a mount namespace of its own, with the root $1, the
# upstream version $2, the package version $3, the architecture $4 and the
# folder of downloaded packages $5.
inside() {
  root=$1 upstream=$2 version=$3 arch=$4 archives=$5
  mount --make-rprivate /
  mount -t proc proc "$root/proc"
  # A /dev with the few plain devices that programs need and no sound card.
  mount -t tmpfs -o mode=0755 dev "$root/dev"
  for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
  done
  ln -s /proc/self/fd "$root/dev/fd"
  mkdir -p "$root/dev/shm" "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmp "$root/dev/shm"
  mount --bind "$archives" "$root/var/cache/apt/archives"

  # The runs that are judged leave their output in the root's /tmp.
  WORK=$root/tmp

  start=$SECONDS
  quietly "apt-get build-dep ./ could not install the build dependencies" apt_in_root sh -c \
    "apt-get update -qq && cd /build/voxira-$upstream && apt-get build-dep -y -qq ./"
  echo "   build dependencies installed in $((SECONDS - start)) s"

  # The build runs as nobody: debian/control says Rules-Requires-Root: no.
  start=$SECONDS
  chown -R 65534:65534 "$root/build"
  quietly "dpkg-buildpackage failed" in_root setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME=/tmp SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" DEB_BUILD_OPTIONS=parallel=4 \
    ${VOXIRA_MAINTAINER:+VOXIRA_MAINTAINER="$VOXIRA_MAINTAINER"} \
    sh -c "cd /build/voxira-$upstream && dpkg-buildpackage -us -uc -b"
  echo "   built as an unprivileged user in $((SECONDS - start)) s: $(cd "$root/build" && echo ./*.deb)"

  deb="/build/voxira_${version}_${arch}.deb"
  quietly "apt-get could not install the package" \
    apt_in_root apt-get install -y -qq --no-install-recommends "$deb" man-db

  FAILURES=0
  # arguments | the file stdout must equal
  printf 'voxira %s\n' "$upstream" >"$root/tmp/version.txt"
  for case in "/?|/build/voxira-$upstream/tests/e2e/about.txt" "--version|/tmp/version.txt"; do
    arg=${case%%|*}
    WHAT="voxira $arg"
    run_bounded 20 chroot "$root" "${root_env[@]}" voxira "$arg"
    if cmp -s "$WORK/out" "$root${case#*|}" && [[ -z "$ERR" && $CODE == 0 ]]; then
      pass "voxira $arg prints its text"
    else
      fail "voxira $arg: exit $CODE, stderr '$ERR', stdout '$(head -c 200 "$WORK/out")'"
    fi
  done

  page=$(in_root man -w voxira 2>&1) || true
  if [[ "$page" == /usr/share/man/man1/voxira.1.gz ]]; then
    pass "man -w voxira finds $page"
  else
    fail "man -w voxira said '$page'"
  fi
  if in_root man voxira 2>/dev/null | grep 'EXIT STATUS' >/dev/null; then
    pass "man voxira shows the page"
  else
    fail "man voxira does not show the page"
  fi

  WHAT="voxira Hello without sound"
  run_bounded 20 chroot "$root" "${root_env[@]}" voxira Hello
  expect_no_engine 3

  # autopkgtest installs the tests' dependencies (the sound server among them)
  # into the root itself, so it runs after the soundless checks.
  start=$SECONDS
  quietly "apt-get could not install autopkgtest" \
    apt_in_root apt-get install -y -qq --no-install-recommends autopkgtest
  code=0
  apt_in_root autopkgtest --output-dir /tmp/autopkgtest "$deb" "/build/voxira-$upstream" -- null \
    >"$root/tmp/autopkgtest.log" 2>&1 || code=$?
  if ((code == 0)); then
    pass "autopkgtest passed in $((SECONDS - start)) s: $(grep -E '^speaks(-flite)? +' "$root/tmp/autopkgtest.log" |
      tail -n 2 | tr -s ' \n' ' ')"
    for test in speaks speaks-flite; do
      grep -E '^ok: ' "$root/tmp/autopkgtest/$test-stdout" | sed "s/^/   $test: /"
    done
  else
    tail -n 60 "$root/tmp/autopkgtest.log" >&2
    fail "autopkgtest exited with $code"
  fi

  failures_counted || exit 1
}

if [[ "${1:-}" == --inside ]]; then
  shift
  inside "$@"
  exit
fi

if [[ $(id -u) != 0 ]]; then
  echo "$0: needs root (chroot, mounts)" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}

work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-package-test.XXXXXX")
# The mounts are gone with the namespace; --one-file-system guards anyway.
trap 'rm -rf --one-file-system "$work"' EXIT
root="$work/root"
bash scripts/debian-root.sh bookworm "$root" build-essential
copy_tree "$root/build/voxira-$upstream"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Downloaded packages are kept between runs, beside the cached roots.
archives=${VOXIRA_ROOT_CACHE:-/var/cache/voxira}/apt-archives
mkdir -p "$archives/partial"

unshare --mount --fork bash scripts/test-package.sh --inside "$root" "$upstream" "$version" "$arch" \
  "$archives"

# The source package, made here from the same files.
if ! bash scripts/package.sh --source >"$work/source.log" 2>&1; then
  tail -n 40 "$work/source.log" >&2
  echo "FAIL: scripts/package.sh --source" >&2
  exit 1
fi
# Lintian as Debian's archive would run it, on everything the builds made.
lintian --pedantic --fail-on error,warning --tag-display-limit 0 \
  "$root/build/voxira_${version}_${arch}.changes" "dist/voxira_${version}_source.changes" \
  2> >(grep -v 'running with root privileges' >&2)
echo "ok: lintian --pedantic on the binary and source packages: no error, no warning"
# What the clean root built: the packages, and the .buildinfo that lists the
# packages it was built with.
mkdir -p dist
rm -f dist/voxira_*.deb dist/voxira-dbgsym_*.deb dist/voxira_*_"$arch".*
cp "$root/build/"*.deb "$root/build/voxira_${version}_${arch}."{buildinfo,changes} dist/
echo "all checks passed"
