#!/usr/bin/env bash
# capture_show: the whole show captured to MKV, timed with /usr/bin/time -v,
# once per worker count given (default: 1, 2, 4, 8). Needs an X display
# (Xvfb 800x600x24 will do). LP_NUM_THREADS, when set, goes to every worker;
# otherwise each worker gets cores / N.
#   DISPLAY=:52 bench/capture/capture_show.sh build/bin/vantobel-capture 1 4 8
# Each run prints the capture's own summary (time shares) and the peak
# memory; the last line is the best rate: `best: N jobs, F fps`.
set -euo pipefail

capture="${1:-build/bin/vantobel-capture}"
shift || true
jobs=("$@")
((${#jobs[@]})) || jobs=(1 2 4 8)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

frames=9360
best_fps=0
best_jobs=0
for n in "${jobs[@]}"; do
  log="$out/jobs$n.log"
  /usr/bin/time -v "$capture" -o "$out/show.mkv" --jobs "$n" 2>"$log"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
  seconds=$(awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }' <<<"$wall")
  fps=$(awk -v f=$frames -v s="$seconds" 'BEGIN { printf "%.1f", f / s }')
  grep -E "^vantobel-capture: [0-9]+ (frames run|workers)" "$log" || true
  grep -E "Maximum resident|Percent of CPU" "$log"
  echo "jobs $n: $frames frames in $wall, $fps fps"
  if awk -v a="$fps" -v b="$best_fps" 'BEGIN { exit !(a > b) }'; then
    best_fps=$fps
    best_jobs=$n
  fi
  rm -f "$out/show.mkv"
done
echo "best: $best_jobs jobs, $best_fps fps"
