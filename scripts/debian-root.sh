#!/usr/bin/env bash
# Lays a clean Debian root into a folder, for the tests that need a system of
# their own (a fresh Debian 12 to install the package in, a Debian 13 for its
# newer Wine).
#
#   scripts/debian-root.sh SUITE DEST [--arch ARCHS] [PACKAGE...]
#
# The root is made once with mmdebstrap from the Debian mirror that this
# machine's apt already uses, and kept as a tarball in $VOXIRA_ROOT_CACHE
# (default /var/cache/voxira), one for every suite, architecture list and
# package list. Every call unpacks a fresh copy into DEST, which must not
# exist yet, so each test starts from a root that nothing has touched.
# Needs root and mmdebstrap.
set -euo pipefail

usage() {
  echo "usage: $0 SUITE DEST [--arch ARCHS] [PACKAGE...]" >&2
  exit 2
}
(($# >= 2)) || usage
suite=$1
dest=$2
shift 2
arch=amd64
if [[ "${1:-}" == "--arch" ]]; then
  (($# >= 2)) || usage
  arch=$2
  shift 2
fi
packages=("$@")

# The first Debian archive that the machine's apt sources name, in either
# format (one-line .list entries or deb822 .sources files). The security
# archive and other vendors' archives are passed over.
debian_mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local f
  for f in "${files[@]}"; do
    [[ -f "$f" ]] || continue
    case "$f" in
      *.sources) awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$f" ;;
      *) awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; break } }' "$f" ;;
    esac
  done | grep -E '^(https?|file)://' | grep -v -- '-security' | grep -E '/debian/?$' | head -n 1
}

cache=${VOXIRA_ROOT_CACHE:-/var/cache/voxira}
key=$(printf '%s\n' "$suite" "$arch" "${packages[@]}" | sha256sum | cut -c1-16)
tarball="$cache/root-$suite-$key.tar"
# mmdebstrap picks its output format from the name's ending.
partial="$cache/partial-$suite-$key.tar"

if [[ ! -s "$tarball" ]]; then
  mirror=$(debian_mirror)
  if [[ -z "$mirror" ]]; then
    echo "$0: no Debian mirror in this machine's apt sources" >&2
    exit 1
  fi
  mkdir -p "$cache"
  include=$(
    IFS=,
    echo "${packages[*]}"
  )
  echo "   making a $suite root ($arch${include:+: $include}) once; it is kept in $cache"
  log=$(mktemp)
  if ! mmdebstrap --mode=root --variant=apt --architectures="$arch" ${include:+--include="$include"} \
    --aptopt='APT::Install-Recommends "false"' --skip=cleanup/apt/lists \
    "$suite" "$partial" "$mirror" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log" "$partial"
    exit 1
  fi
  rm -f "$log"
  mv "$partial" "$tarball"
fi

if [[ -e "$dest" ]]; then
  echo "$0: $dest exists already" >&2
  exit 1
fi
mkdir -p "$dest"
tar -C "$dest" --numeric-owner -xf "$tarball"
