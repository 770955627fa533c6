#!/usr/bin/env bash
# Builds the Debian package of the Linux program with Debian's own tools, from
# debian/ in this tree:
#   scripts/package.sh           ->  dist/voxira_<version>_<arch>.deb (and the
#                                    -dbgsym package, .buildinfo, .changes)
#   scripts/package.sh --source  ->  the source package instead:
#                                    dist/voxira_<version>.dsc, the .orig.tar.xz
#                                    of the tree without debian/, the
#                                    .debian.tar.xz, _source.changes
# dpkg-buildpackage runs in a fresh copy of the tree's files (scripts/release-lib.sh),
# so it sees what a clone would and leaves nothing in the tree or beside it.
# SOURCE_DATE_EPOCH is the last commit's time unless it is set already.
# VOXIRA_MAINTAINER, when set, replaces the placeholder maintainer in the
# package. Needs the build dependencies: `apt-get build-dep ./` installs
# them, and so does scripts/setup.sh --tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh

build=-b
if [[ "${1:-}" == "--source" ]]; then
  build=-S
elif (($#)); then
  echo "usage: $0 [--source]" >&2
  exit 2
fi

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}

work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/voxira-$upstream"
copy_tree "$tree"
if [[ "$build" == -S ]]; then
  # The upstream tarball, made the same way every time: names sorted, one
  # date, no owner.
  tar -C "$work" --exclude="voxira-$upstream/debian" --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode=go-w -cf - "voxira-$upstream" |
    xz -9 -T1 >"$work/voxira_$upstream.orig.tar.xz"
fi
(cd "$tree" && dpkg-buildpackage -us -uc "$build")

mkdir -p dist
if [[ "$build" == -S ]]; then
  rm -f dist/voxira_*.dsc dist/voxira_*.tar.* dist/voxira_*_source.*
else
  rm -f dist/voxira_*.deb dist/voxira-dbgsym_*.deb dist/voxira_*_"$(dpkg --print-architecture)".*
fi
find "$work" -maxdepth 1 -type f -name 'voxira*' -printf 'built dist/%f\n' | sort
find "$work" -maxdepth 1 -type f -name 'voxira*' -exec mv -t dist {} +
