# Timing helpers shared by the benchmarks. Source it.

# Wall seconds of one run of "$@", its input and output discarded.
seconds_of() {
  local start
  start=$(date +%s.%N)
  "$@" </dev/null >/dev/null
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", b - a }'
}

# The median of the numbers on stdin, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
