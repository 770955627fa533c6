#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer that it may not
# know. From the bottom: common knows only itself; reader and speech know
# common and themselves, and not each other; front may know all of them.
# Both #include "..." and #include <...> count, and so does a path that
# climbs out of the file's own folder ("../front/run_command.h"). A folder
# under a layer's folder (src/speech/linux/) belongs to that layer.
#
# Usage: scripts/check-layers.sh [TREE]   (TREE holds src/; default: this one)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
root=$(realpath "$root")

# The layers that layer $1 may include from.
may_include() {
  case "$1" in
    common) echo "common" ;;
    reader) echo "common reader" ;;
    speech) echo "common speech" ;;
    front) echo "common reader speech front" ;;
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r -d '' file; do
  relative=${file#"$root"/src/}
  layer=${relative%%/*}
  if ! allowed=$(may_include "$layer"); then
    echo "src/$relative: src/$layer/ is not a layer this check knows" >&2
    status=1
    continue
  fi
  folder=$(dirname "$relative")
  while IFS=: read -r line path; do
    # A path that starts with a layer's name is taken from the top of src/;
    # any other from the file's own folder, as the compiler looks there
    # first. Either way "x/../y" is resolved, so it cannot hide a layer.
    case "$path" in
      */*) ;;
      *) continue ;;  # a system header, or one beside the file itself
    esac
    if may_include "${path%%/*}" >/dev/null; then
      target=$(realpath -m --relative-to="$root/src" "$root/src/$path")
    else
      target=$(realpath -m --relative-to="$root/src" "$root/src/$folder/$path")
    fi
    included=${target%%/*}
    may_include "$included" >/dev/null || continue  # not one of the layers
    if [[ " $allowed " != *" $included "* ]]; then
      echo "src/$relative:$line: $path: $layer may include only $allowed" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" |
    sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1:\2/')
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cc' \) -print0 | sort -z)
exit $status
