#!/usr/bin/env bash
# Files as people write them today are read as the text that was written:
# UTF-8 with and without its mark (and with quotes of code page 1252 pasted
# in), UTF-16 in either byte order with its mark (as PowerShell writes it)
# and without, and UTF-32 in either order with its mark, each about as long
# as the English voice's reading of the UTF-8 text, and within a few per
# cent of VOXIRA's own reading of the UTF-8 file. Files in an 8-bit code
# page (cp1252, cp1251) are still read as their bytes stand, as espeak-ng
# reads those same bytes: as Latin-1, which flite gets with the accents
# taken off.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

cd "$WORK" || exit 1
cat >utf8.txt <<'TEXT'
Café — “ok” costs €5 today.
The naïve façade of the hôtel was déjà vu.
TEXT
printf '\xef\xbb\xbf' | cat - utf8.txt >utf8-mark.txt
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE utf8.txt; } >utf16le.txt
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE utf8.txt; } >utf16be.txt
iconv -f UTF-8 -t UTF-16LE utf8.txt >utf16le-bare.txt
iconv -f UTF-8 -t UTF-16BE utf8.txt >utf16be-bare.txt
{ printf '\xff\xfe\x00\x00'; iconv -f UTF-8 -t UTF-32LE utf8.txt; } >utf32le.txt
{ printf '\x00\x00\xfe\xff'; iconv -f UTF-8 -t UTF-32BE utf8.txt; } >utf32be.txt
LC_ALL=C sed 's/\xe2\x80\x9c/\x93/; s/\xe2\x80\x9d/\x94/' utf8.txt >utf8-pasted.txt
iconv -f UTF-8 -t CP1252 utf8.txt >cp1252.txt
printf 'Привет, мир. Как дела сегодня?\n' | iconv -f UTF-8 -t CP1251 >cp1251.txt
# Half a unit at the end becomes U+FFFD, read as espeak-ng reads that
# character; nothing before it is lost.
{ cat utf16le.txt; printf 'x'; } >utf16-odd.txt
{ cat utf8.txt; printf '\xef\xbf\xbd'; } >utf16-odd-read.txt
# flite reads ASCII only: its reference for an 8-bit file is the file's
# Latin-1 letters without their accents.
latin1=
if [[ "$(english_voice)" == flite ]]; then
  latin1=-ascii
  for file in cp1252 cp1251; do
    iconv -f ISO-8859-1 -t ASCII//TRANSLIT "$file.txt" >"$file$latin1.txt"
  done
fi

# file | the file whose reading by the voice itself the speech should match |
# whether it must also sound like VOXIRA's reading of utf8.txt
cases=(
  "utf8.txt|utf8.txt|no"
  "utf8-mark.txt|utf8.txt|yes"
  "utf16le.txt|utf8.txt|yes"
  "utf16be.txt|utf8.txt|yes"
  "utf16le-bare.txt|utf8.txt|yes"
  "utf16be-bare.txt|utf8.txt|yes"
  "utf32le.txt|utf8.txt|yes"
  "utf32be.txt|utf8.txt|yes"
  "utf8-pasted.txt|utf8.txt|yes"
  "utf16-odd.txt|utf16-odd-read.txt|no"
  "cp1252.txt|cp1252$latin1.txt|no"
  "cp1251.txt|cp1251$latin1.txt|no"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name reference same <<<"$case"
  want=$(voice_seconds "$reference")
  run_recorded "$name"
  expect_spoken_like "$name" "$want"
  if [[ "$name" == utf8.txt ]]; then
    utf8_spoken=$SPOKEN
  elif [[ "$same" == yes ]]; then
    if within_ratio "$SPOKEN" "$utf8_spoken" 0.95 1.05; then
      pass "$name: ${SPOKEN}s, the UTF-8 file ${utf8_spoken}s"
    else
      fail "$name: ${SPOKEN}s of speech where the UTF-8 file gives ${utf8_spoken}s"
    fi
  fi
done
finish
