#!/usr/bin/env bash
# Sourcing a file of the shell harness (tests/lib/*.sh) defines functions and
# does nothing else: it runs no program (PATH points at an empty folder while
# it is sourced, so any would fail and say so), reads no argument, and leaves
# every variable, trap, shell option, the working folder and the umask as
# they were. Also a file that is not in the harness can fail this check: the
# first cases are such files, one for each kind of side effect.
#   tests/harness/libraries_test.sh [SOURCE-DIR]
set -euo pipefail
top=${1:-$(dirname "$0")/../..}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/bad"

# The state of the shell that sourcing may not change, on stdout. The
# variables that bash itself changes with every command are left out.
state='
  declare -p | grep -Ev "^declare -[-a-zA-Z]* (BASH_ARGC|BASH_ARGV|BASH_LINENO|BASH_SOURCE|BASH_COMMAND|FUNCNAME|LINENO|PIPESTATUS|RANDOM|SRANDOM|SECONDS|EPOCHREALTIME|EPOCHSECONDS|_)="
  trap -p
  set -o
  shopt
  pwd
  umask
'
# Prints what sourcing the file $1 changed and what it wrote, with the
# argument "unexpected" given to the shell; nothing when it only defined
# functions. Says so when it defined none.
side_effects() {
  # shellcheck disable=SC2016 # the script of the inner shell
  env -i PATH="$PATH" HOME="$work" bash --norc --noprofile -c '
    file=$1 state=$2 empty=$3 out=$4 saved_path=$PATH status=0 functions_before=$(declare -F)
    set -- unexpected
    eval "$state" >"$out/before"
    PATH=$empty
    # shellcheck disable=SC1090 # each file of the harness in turn
    source "$file" >"$out/stdout" 2>"$out/stderr" || status=$?
    PATH=$saved_path
    eval "$state" >"$out/after"
    diff "$out/before" "$out/after" | grep "^[<>]" || true
    cat "$out/stdout" "$out/stderr"
    ((status == 0)) || echo "sourcing ended with $status"
    [[ "$(declare -F)" != "$functions_before" ]] || echo "no function defined"
  ' bash "$1" "$state" "$work/empty" "$work"
}

# Files that must fail the check: what each does at source time.
cases=(
  "a temporary folder|made() { :; }; WORK=\$(mktemp -d)"
  "a variable|made() { :; }; RATE=22050"
  "an export|made() { :; }; export LANG=C"
  "a trap|made() { :; }; trap 'echo bye' EXIT"
  "a shell option|made() { :; }; set -u"
  "another folder|made() { :; }; cd /"
  "the argument read|made() { :; }; echo \"\$1\""
  "a program run|made() { :; }; date"
  "no function|# only a comment"
)
for case in "${cases[@]}"; do
  printf '%s\n' "${case#*|}" >"$work/bad/file.sh"
  found=$(side_effects "$work/bad/file.sh")
  [[ -z "${VERBOSE:-}" ]] || printf '%s:\n%s\n' "${case%%|*}" "$found"
  if [[ -z "$found" ]]; then
    echo "FAIL: a file with ${case%%|*} at source time passed the check" >&2
    exit 1
  fi
done
echo "ok: the check finds each of ${#cases[@]} kinds of side effect"

failed=0
for file in "$top"/tests/lib/*.sh; do
  found=$(side_effects "$file")
  if [[ -n "$found" ]]; then
    echo "FAIL: sourcing ${file#"$top"/} does more than define functions:" >&2
    echo "$found" >&2
    failed=1
  else
    echo "ok: sourcing ${file#"$top"/} defines functions only"
  fi
done
exit "$failed"
