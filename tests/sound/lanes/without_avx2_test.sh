#!/usr/bin/env bash
# The synthesizer on a processor without AVX2: qemu's user-mode emulation of
# a Nehalem runs the synth tests (whose AVX2 cases must then be skipped, so
# that every kernel ran in its plain build) and renders 20 s of the embedded
# song, which must be byte for byte what the native render gives.
#
# Usage: without_avx2_test.sh SYNTH_TESTS VANTOBEL_SONG WORK_DIR
set -euo pipefail
synth_tests=$1
song=$2
work=$3

if ! command -v qemu-x86_64 >/dev/null; then
  echo "qemu-x86_64 not found (Debian package qemu-user)"
  exit 77
fi
nehalem=(qemu-x86_64 -cpu Nehalem)
mkdir -p "$work"

log="$work/synth_tests.log"
if ! "${nehalem[@]}" "$synth_tests" >"$log" 2>&1; then
  cat "$log"
  echo "synth tests failed on the emulated Nehalem"
  exit 1
fi
if ! grep -q "no AVX2 on this processor" "$log"; then
  echo "the emulated processor reports AVX2: the plain build was not what ran"
  exit 1
fi

"$song" --seconds 20 -o "$work/native.wav" >/dev/null
"${nehalem[@]}" "$song" --seconds 20 -o "$work/nehalem.wav" >/dev/null
if ! cmp "$work/native.wav" "$work/nehalem.wav"; then
  echo "the render without AVX2 differs from the native one"
  exit 1
fi
echo "synth tests pass and the 20 s render is the same bytes without AVX2"
