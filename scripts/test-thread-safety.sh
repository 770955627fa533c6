#!/usr/bin/env bash
# The locking of the Linux engine, checked by clang's thread-safety analysis:
# every source of src/speech/linux compiled, syntax and analysis only, with
# -Wthread-safety -Werror, so that a member marked GUARDED_BY that is read or
# written without its mutex, or a function marked REQUIRES that is called
# without it, fails the stage (see src/speech/linux/thread_safety.h). Run by
# scripts/test.sh; takes a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

read -ra libraries < <(pkg-config --cflags espeak-ng alsa libpulse)
flags=(-std=c++17 -fsyntax-only -Wthread-safety -Werror -Isrc "${libraries[@]}")
# Four at a time; each file's diagnostics are printed as they come.
find src/speech/linux -name '*.cc' -print0 | sort -z |
  xargs -0 -n 1 -P 4 clang++ "${flags[@]}"
echo "thread-safety analysis: src/speech/linux is clean"
