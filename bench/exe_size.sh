#!/usr/bin/env bash
# The size of VOXIRA.EXE and what it is made of: links it once more with a
# link map and prints the bytes that each library (and the largest archive
# members) put into the program's sections. The target is at most 150 KB.
#   bench/exe_size.sh [BUILD-DIR]     (default build-win32, configured by
#                                      scripts/test-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win32}
cmake --build "$build" --target voxira >/dev/null
size=$(stat -c %s "$build/VOXIRA.EXE")
target=$((150 * 1024))
echo "VOXIRA.EXE: $size bytes ($((size / 1024)) KB; target at most $((target / 1024)) KB)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's own link line, unstripped, with a map.
link=$(cd "$build" && ninja -t commands voxira | tail -n 1)
link=${link#: && }
link=${link% && :}
link=${link/ -s / }
link=${link/-o VOXIRA.EXE/-o $work/VOXIRA.EXE}
(cd "$build" && eval "$link -Wl,-Map=$work/map.txt")

# Every input section placed at a real address, debug sections left out.
awk '
  function hex(text,   i, n, digit) {
    n = 0
    text = tolower(substr(text, 3))
    for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return n
  }
  /^ \.[^ ]+$/ { pending = $1; next }
  {
    section = pending; pending = ""
    if ($0 ~ /^ \.[^ ]+ +0x/) { section = $1; addr = $2; size = $3; file = $4 }
    else if (section != "" && $0 ~ /^ +0x/) { addr = $1; size = $2; file = $3 }
    else next
    if (section ~ /^\.debug/ || hex(addr) == 0 || file == "") next
    n = hex(size)
    member = file; sub(/.*\//, "", member)
    library = member; sub(/\(.*/, "", library)
    by_library[library] += n; by_member[member] += n
  }
  END {
    for (l in by_library) printf "%8d  %s\n", by_library[l], l > "/dev/stderr"
    for (m in by_member) printf "%8d  %s\n", by_member[m], m
  }' "$work/map.txt" 2>"$work/libraries" | sort -rn | head -n 12 >"$work/members"
echo "by library:"
sort -rn "$work/libraries" | head -n 10
echo "largest parts:"
cat "$work/members"
((size <= target))
