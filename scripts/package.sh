#!/usr/bin/env bash
# Builds the Debian package of the Linux program from this tree:
#   scripts/package.sh   ->  dist/voxira_<version>_<arch>.deb
#
# A build of its own (build-package/, Debian's build flags, no tests), then
# `cmake --install` into a staging folder. The version comes from the
# program itself (`voxira --version`), the dependencies from dpkg-shlibdeps,
# so neither is written down twice. Then lintian checks the result; errors
# fail the build, warnings are printed.
# Needs dpkg-dev and lintian (scripts/setup.sh --tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

# The package's own revision, behind the program's version.
revision=1
maintainer=${VOXIRA_MAINTAINER:-"VOXIRA developers <voxira-devel@example.org>"}
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage"

# Debian's build flags with every hardening feature; the build type None adds
# nothing of CMake's own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DVOXIRA_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package --target voxira
DESTDIR="$stage" cmake --install build-package --strip >/dev/null
# As Debian's own packaging strips: the compiler's notes go too.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/voxira"

upstream=$("$stage/usr/bin/voxira" --version | awk '{ print $2 }')
[[ "$upstream" =~ ^[0-9]+$ ]] || { echo "$0: no version from voxira --version" >&2; exit 1; }
version="$upstream-$revision"
# The date of the last commit, so that the same tree gives the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

# The years of the tree's history.
first=$(git log --reverse --format=%cd --date=format:%Y 2>/dev/null | sed -n 1p)
last=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
years=${first:-$last}
[[ "$years" == "$last" ]] || years="$years-$last"

doc="$stage/usr/share/doc/voxira"
mkdir -p "$doc"
gzip -9n "$stage/usr/share/man/man1/voxira.1"
cat >"$doc/copyright" <<TEXT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: VOXIRA

Files: *
Copyright: $years the VOXIRA developers
License: all-rights-reserved
 The VOXIRA tree carries no licence; all rights are reserved by its authors.
TEXT
cat >"$work/changelog" <<TEXT
voxira ($version) unstable; urgency=medium

  * Package built from the VOXIRA tree, version $upstream.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
TEXT
gzip -9n -c "$work/changelog" >"$doc/changelog.Debian.gz"

# dpkg-shlibdeps wants a debian/control that names the binary package.
mkdir -p "$work/debian" "$stage/DEBIAN"
printf 'Source: voxira\n\nPackage: voxira\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"stage/usr/bin/voxira" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || { echo "$0: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/voxira"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<TEXT
Package: voxira
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Description: speaks a text, a text file or the time aloud
 VOXIRA is a small command-line program that speaks text aloud through the
 espeak-ng speech synthesiser, in the voice of the user's language. It is
 meant to be started from a shell, a script, cron, a systemd timer or at.
 .
 Its command tail says what it speaks: the local date or time for the
 keywords DATE and TIME, a text file read sentence by sentence, or the tail
 itself as literal text. It finds the user's sound server (PulseAudio or
 PipeWire) also from a job without a session environment.
TEXT
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p dist
package="dist/voxira_${version}_${arch}.deb"
rm -f dist/voxira_*.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "built $package ($(stat -c %s "$package") bytes)"
lintian --fail-on error --tag-display-limit 0 "$package"
