# shellcheck shell=bash
# What the package and release scripts share (scripts/package.sh,
# scripts/test-package.sh, scripts/release-windows.sh,
# scripts/test-reproducible.sh). Sourced from the top of the tree; it only
# defines functions.

# Copies the tree's files into the folder $1 (made if missing): what a fresh
# clone holds, with the changes not yet committed and the new files that git
# does not ignore, and nothing built. Outside a git tree, everything but the
# build and dist folders.
copy_tree() {
  local dest=$1
  mkdir -p "$dest" || return
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        # A file deleted but not yet committed is still listed.
        [[ -e "$file" || -L "$file" ]] && printf '%s\0' "$file"
      done | tar --null -T - -cf - | tar -C "$dest" -xf -
  else
    tar --exclude='./build*' --exclude=./dist --exclude=./obj-* -cf - . | tar -C "$dest" -xf -
  fi
}

# The time of the last commit, in seconds since 1970, for SOURCE_DATE_EPOCH:
# every date that a build writes into what it makes is this one, so that the
# same commit gives the same bytes. Outside git, the newest changelog entry's.
source_date_epoch() {
  git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -S Timestamp
}
