#!/usr/bin/env bash
# Installs what VOXIRA needs on Debian 12 and builds it into build/.
#   scripts/setup.sh          what building and running need
#   scripts/setup.sh --tests  also everything the tests need
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running on Linux; flite's headers to build, and its library for
# the English voice, which the program loads when it is there.
base=(build-essential cmake ninja-build pkg-config libespeak-ng-dev espeak-ng-data libpcaudio-dev libpulse-dev
      libasound2-dev flite1-dev libflite1)
# The Linux tests: a private PulseAudio server to record from, and the tools
# that measure what it recorded; GNU time for the benchmarks' peak memory.
tests=(libgtest-dev googletest pulseaudio pulseaudio-utils sox espeak-ng procps time clang-format git)
# flite's own reader, whose pauses the rhythm test compares with; a speech
# recogniser and its US English model, which tell whether the speech is
# understood; faketime for a run under a fixed clock.
tests+=(flite pocketsphinx pocketsphinx-en-us faketime)
# The man page's render check, and the Debian package: its build, lintian, and
# mmdebstrap for the clean roots of the tests that need a system of their own
# (a Debian 12 to install the package in, a Debian 13 for Wine 10).
tests+=(groff man-db dpkg-dev lintian mmdebstrap)
# The package's own build (debian/), the licence check, the Windows zip, and
# diffoscope to show how two builds differ when they should not; shellcheck
# for every shell script of the tree.
tests+=(debhelper reuse zip diffoscope-minimal shellcheck)
# The speech test against PipeWire's pulse server, run headless on a private
# D-Bus session bus.
tests+=(pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon)
# The Windows build and its tests under Wine (32-bit, so i386 packages).
windows=(g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev googletest wine wine32
         xvfb)
# Fuzzing, sanitizers and memory checks; gdb stops the program at a chosen
# point in the fault tests.
hardening=(clang libclang-rt-dev valgrind gdb)

want=("${base[@]}")
tests_wanted=OFF
if [[ "${1:-}" == "--tests" ]]; then
  tests_wanted=ON
  want+=("${tests[@]}" "${windows[@]}" "${hardening[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Without --tests the test frameworks are not installed, so the tests are not
# configured either.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOXIRA_BUILD_TESTS=$tests_wanted >/dev/null
cmake --build build
