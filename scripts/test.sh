#!/usr/bin/env bash
# Runs every test: the native build's unit and end-to-end tests, then each
# further stage (sanitizers, fuzzing, the Windows build under Wine) that is
# present. Stops at the first stage that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build
(cd build && ctest --output-on-failure --timeout 300)

for stage in scripts/test-hardening.sh scripts/test-windows.sh; do
  if [[ -f "$stage" ]]; then
    echo "== $stage"
    bash "$stage"
  fi
done
