#!/usr/bin/env bash
# The hardening stage of the tests, run by scripts/test.sh:
#   1. the unit tests, and the fault tests that need no audio, built with
#      AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/);
#   2. every fuzz target for a short while (FUZZ_SECONDS, default 20).
# The fault tests of the plain build, memcheck's run among them, are part of
# the native build's ctest run (label "fault").
# Stops at the first step that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOXIRA_SANITIZE=ON >/dev/null
cmake --build build-asan
(
  cd build-asan
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1
  ctest --output-on-failure --timeout 300 -LE 'e2e|fault'
  ctest --output-on-failure --timeout 300 -R '^fault\.(file_kinds|large_inputs|file_races)$'
)

echo "== fuzz targets"
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash fuzz/run.sh

