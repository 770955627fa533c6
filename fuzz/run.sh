#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs
# each of them, all at once, for a bounded time over its seed corpus.
#
#   fuzz/run.sh                     every target, 60 s each
#   FUZZ_SECONDS=900 fuzz/run.sh    longer
#   fuzz/run.sh sentence_end        one target
#
# Inputs found along the way go to build-fuzz/corpus/TARGET (the seeds in
# fuzz/corpus/TARGET are only read). A crash or a failed check stops that
# target and leaves its input in build-fuzz/crashes/; copy it into the seed
# corpus, where every later run replays it, and fix what it shows. The script
# fails when any target did not run clean.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
((${#targets[@]})) || targets=(sentence_end file_reader file_decoder large_file run_command text_pieces)

# Longest input per target. The literal oracles the targets compare against
# take time quadratic in the text, so longer inputs would mostly slow the
# search down; large_file repeats its input to reach the reader's larger
# sizes, and the 256-byte name limits are within run_command's reach.
declare -A max_len=([sentence_end]=2048 [file_reader]=1024 [file_decoder]=4096 [large_file]=512
  [run_command]=768 [text_pieces]=1024)

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" >/dev/null

mkdir -p "$build/crashes"
pids=()
for t in "${targets[@]}"; do
  [[ -n "${max_len[$t]:-}" ]] || { echo "no such fuzz target: $t" >&2; exit 2; }
  mkdir -p "$build/corpus/$t"
  # -timeout: one input taking this long is a hang worth keeping.
  "$build/fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(awk '/^stat::number_of_executed_units:/ {print $2}' "$build/$t.log")
    echo "fuzz $t: clean, ${runs:-?} executions in ${seconds}s"
  else
    echo "fuzz $t: FAILED, see $build/$t.log and $build/crashes/" >&2
    grep -E "ERROR|fuzz check failed|SUMMARY" "$build/$t.log" | head -5 >&2 || true
    status=1
  fi
done
exit "$status"
