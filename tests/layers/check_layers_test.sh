#!/usr/bin/env bash
# scripts/check-layers.sh against small trees of one file each, one include
# line a tree, and against this repository's own src/.
# Usage: check_layers_test.sh REPOSITORY
set -uo pipefail
repository=$1
check=$repository/scripts/check-layers.sh
work=$(mktemp -d /tmp/voxira-layers.XXXXXX)
trap 'rm -rf "$work"' EXIT

failed=0
# file under src/, include line, "pass" or "fail"
cases=(
  'reader/file_reader.cc|#include "front/run_command.h"|fail'
  'reader/file_reader.cc|#include "speech/voice.h"|fail'
  'reader/file_reader.cc|#include <front/run_command.h>|fail'
  'reader/file_reader.cc|#include "../front/run_command.h"|fail'
  'reader/file_reader.cc|  #  include "front/run_command.h"|fail'
  'speech/speak_text.cc|#include "reader/file_system.h"|fail'
  'speech/speak_text.h|#include "front/program.h"|fail'
  'common/platform.h|#include "reader/file_system.h"|fail'
  'common/system_services.h|#include "speech/voice.h"|fail'
  'common/text.h|#include "front/program.h"|fail'
  'unix/engine.cc|#include "common/text.h"|fail'
  'front/program.cc|#include "reader/file_system.h"|pass'
  'front/program.cc|#include "speech/voice.h"|pass'
  'front/program.cc|#include "common/system_services.h"|pass'
  'reader/file_reader.cc|#include "common/text.h"|pass'
  'reader/file_reader.cc|#include "reader/sentence_cutter.h"|pass'
  'reader/file_reader.cc|#include "sentence_cutter.h"|pass'
  'reader/file_reader.cc|#include "../reader/sentence_cutter.h"|pass'
  'reader/byte_buffer.h|#include <sys/mman.h>|pass'
  'speech/win32/voice.cc|#include "common/program_name.h"|pass'
  'speech/linux/voice.cc|#include <pcaudiolib/audio.h>|pass'
  'common/platform.h|#include "common/system_services.h"|pass'
  'reader/file_reader.cc|// #include "front/run_command.h"|pass'
  # A folder inside a layer's folder is part of that layer.
  'speech/linux/engine.cc|#include "speech/voice.h"|pass'
  'speech/linux/engine.cc|#include "../voice.h"|pass'
  'speech/linux/engine.cc|#include "common/text.h"|pass'
  'speech/speak_text.cc|#include "linux/engine.h"|pass'
  'speech/linux/engine.cc|#include "reader/file_system.h"|fail'
  'speech/linux/engine.cc|#include "../../front/program.h"|fail'
  'speech/linux/engine.cc|#include "speech/../front/program.h"|fail'
  'speech/linux/engine.cc|#include "lib/../../../front/program.h"|fail'
  'front/platform.h|#include "reader/file_system.h"|pass'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$entry"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/src/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/src/$file"
  if bash "$check" "$tree" 2>/dev/null; then got=pass; else got=fail; fi
  if [[ $got != "$want" ]]; then
    echo "FAILED: src/$file with '$line': $got, want $want"
    failed=1
  fi
done

if ! bash "$check" "$repository"; then
  echo "FAILED: this repository's own src/ crosses a layer"
  failed=1
fi
[[ $failed == 0 ]] && echo "all ${#cases[@]} trees and the repository judged as expected"
exit $failed
