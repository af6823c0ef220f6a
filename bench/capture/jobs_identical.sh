#!/usr/bin/env bash
# jobs_identical: the whole show captured to MKV once per worker count
# (default 1, 3, 8, 16), each file's video decoded to per-frame checksums
# (ffmpeg's framemd5) and compared with the first count's. Needs an X
# display (Xvfb 800x600x24 will do); long: the whole show per count. SPAN,
# when set, takes a part of the show instead (SPAN="--from 50 --to 62").
#   DISPLAY=:52 bench/capture/jobs_identical.sh build/bin/vantobel-capture 1 3 8 16
# Prints the wall time and the number of frames that differ per count; the
# last line is `identical: yes` or `identical: no`.
set -euo pipefail

capture="${1:-build/bin/vantobel-capture}"
shift || true
jobs=("$@")
read -r -a span <<<"${SPAN:-}"
((${#jobs[@]})) || jobs=(1 3 8 16)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The frame lines of a framemd5 listing: stream, dts, pts, duration, size, md5.
frame_sums() {
  ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'
}

reference=""
same=yes
for n in "${jobs[@]}"; do
  start=$(date +%s)
  "$capture" -o "$out/show.mkv" "${span[@]}" --jobs "$n" 2>"$out/jobs$n.log" ||
    { cat "$out/jobs$n.log" >&2; exit 1; }
  frame_sums "$out/show.mkv" >"$out/jobs$n.md5"
  rm -f "$out/show.mkv"
  frames=$(wc -l <"$out/jobs$n.md5")
  if [[ -z "$reference" ]]; then
    reference="$out/jobs$n.md5"
    echo "jobs $n: $frames frames in $(($(date +%s) - start)) s (the reference)"
    continue
  fi
  # Frames in the same place with other checksums, or missing from either.
  differ=$(paste -d' ' <(cut -d, -f6 "$reference") <(cut -d, -f6 "$out/jobs$n.md5") |
    awk '$1 != $2' | wc -l)
  echo "jobs $n: $frames frames in $(($(date +%s) - start)) s, $differ differ from jobs ${jobs[0]}"
  ((differ == 0)) || same=no
done
echo "identical: $same"
