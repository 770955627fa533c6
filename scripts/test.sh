#!/usr/bin/env bash
# Runs every test: the formatting and licence checks, clang's thread-safety
# analysis of the Linux engine, the native build (which runs the layer check)
# and its unit, end-to-end and fault tests, then each further stage that is present
# (the Debian package in a clean Debian 12, two builds of the packages and of
# the Windows release that must give the same bytes, sanitizers and fuzzing,
# the Windows build under Wine 8, VOXIRA.EXE against Wine 10's speech API in
# a Debian 13 root). Stops at the first stage that fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit

passed=0
stage() {
  echo "== $1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "stages: $passed passed, 1 failed"
    exit 1
  fi
}

# The shell scripts of the tree: by their suffix, or by a first line that
# runs sh or bash.
shell_scripts() {
  local file first
  while IFS= read -r -d '' file; do
    [[ -f "$file" ]] || continue
    if [[ "$file" != *.sh ]]; then
      IFS= read -r first <"$file" || true
      [[ "$first" =~ ^#!.*[/\ ](ba|da)?sh([[:space:]]|$) ]] || continue
    fi
    printf '%s\0' "$file"
  done < <(git ls-files -z)
}

# Every C++ file of the tree follows .clang-format, every shell script is
# clean for shellcheck, which follows the files it sources (.shellcheckrc).
# The layer check (scripts/check-layers.sh) is part of the build itself.
formatting() {
  git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror &&
    shell_scripts | xargs -0 shellcheck -x
}

# Every file of the tree carries its copyright and licence (.reuse/dep5).
licences() {
  reuse lint --quiet || reuse lint
}

native() {
  cmake --build build && (cd build && ctest --output-on-failure --timeout 300)
}

stage "formatting (clang-format, shellcheck)" formatting
stage "licences (reuse lint)" licences
stage "thread safety (clang -Wthread-safety)" bash scripts/test-thread-safety.sh
stage "native build: unit, end-to-end and fault tests" native
for script in scripts/test-package.sh scripts/test-reproducible.sh scripts/test-hardening.sh \
  scripts/test-windows.sh scripts/test-wine10.sh; do
  if [[ -f "$script" ]]; then
    stage "$script" bash "$script"
  fi
done
echo "stages: $passed passed, 0 failed"
