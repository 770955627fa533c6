#!/usr/bin/env bash
# Peak memory of voxira itself reading a 64 MiB file aloud into a private
# null sink: a file with no sentence end (one chunk of the whole file) and
# one of prose (bench/make_texts.py makes both). Each run is stopped after a
# few seconds of speech, when the peak has long been reached (the reader has
# cut, or held, all it will hold by then), and the peak resident size
# (VmHWM) is read just before; a short tail is measured alike, for what
# every run holds. Targets: at most 1.3 times the file on the one without a
# sentence end, at most 8 MiB on prose.
#   bench/memory.sh [PATH-TO-VOXIRA] [SIZE-MIB] [SECONDS]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
size_mib=${2:-64}
speak_seconds=${3:-6}
start_server
python3 bench/make_texts.py "$WORK" $((size_mib * 1024 * 1024))

# Runs voxira on $@ for $speak_seconds seconds and prints its peak resident
# KiB (VmHWM) and the peak of its anonymous part (RssAnon, sampled every
# 100 ms): the program's own heap and stacks, without the pages of the
# shared libraries it maps from files.
peaks() {
  local pid anon peak_anon=0 total i
  "$VOXIRA" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  track_pid "$pid"
  for ((i = 0; i < speak_seconds * 10; i++)); do
    anon=$(awk '/^RssAnon/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    ((${anon:-0} > peak_anon)) && peak_anon=$anon
    sleep 0.1
  done
  total=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  forget_pid "$pid"
  echo "$total $peak_anon"
}

# What any run holds: the libraries, espeak-ng's voice data, the stream.
read -r base_total base_anon < <(peaks "$(printf 'A baseline sentence of a few words. %.0s' {1..10})")
awk -v t="$base_total" -v a="$base_anon" 'BEGIN {
  printf "tail   (a short text)     peak %.1f MiB  anonymous %.1f MiB\n", t / 1024, a / 1024 }'
for name in noend prose; do
  file=$WORK/$name.txt
  file_kib=$(($(stat -c %s "$file") / 1024))
  read -r total anon < <(peaks "$file")
  case $name in
    noend) verdict=$(awk -v p="$total" -v f="$file_kib" 'BEGIN { print (p <= 1.3 * f) ? "met" : "MISSED" }')
           target="peak at most 1.3x the file" ;;
    prose) verdict=$(awk -v p="$total" 'BEGIN { print (p <= 8 * 1024) ? "met" : "MISSED" }')
           target="peak at most 8 MiB" ;;
  esac
  awk -v n="$name" -v t="$total" -v a="$anon" -v f="$file_kib" -v g="$target" -v v="$verdict" 'BEGIN {
    printf "%-6s (%.0f MiB file)     peak %.1f MiB  anonymous %.1f MiB  %.2fx the file  %s: %s\n",
           n, f / 1024, t / 1024, a / 1024, t / f, g, v }'
done
