#!/usr/bin/env bash
# capture_show: the whole show captured to MKV, timed with /usr/bin/time -v,
# once per worker count given (default: 4, 8, 16; "default" runs the tool
# without --jobs, as it picks the count from the cores). Needs an X display
# (Xvfb 800x600x24 will do). LP_NUM_THREADS, when set, goes to every worker;
# otherwise each worker gets cores / N. SIZE=WxH captures at that picture
# size (vantobel-capture --size), e.g. SIZE=1920x1080.
#   DISPLAY=:52 bench/capture/capture_show.sh build/bin/vantobel-capture 4 8 16
# Each run prints the capture's own summary (time shares), the peak memory
# of the largest process and the wall time and rate with the load average
# before and after; the last line is the best rate: `best: N jobs, F fps`.
set -euo pipefail

capture="${1:-build/bin/vantobel-capture}"
shift || true
jobs=("$@")
((${#jobs[@]})) || jobs=(4 8 16)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

frames=9360
best_fps=0
best_jobs=0
for n in "${jobs[@]}"; do
  log="$out/jobs$n.log"
  jobs_option=(--jobs "$n")
  [[ "$n" == default ]] && jobs_option=()
  [[ -n "${SIZE:-}" ]] && jobs_option+=(--size "$SIZE")
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  /usr/bin/time -v "$capture" -o "$out/show.mkv" "${jobs_option[@]}" 2>"$log"
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
  seconds=$(awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }' <<<"$wall")
  fps=$(awk -v f=$frames -v s="$seconds" 'BEGIN { printf "%.1f", f / s }')
  grep -E "^vantobel-capture: [0-9]+ (frames run|workers)" "$log" || true
  grep -E "Maximum resident|Percent of CPU" "$log"
  echo "jobs $n${SIZE:+ at $SIZE}: $frames frames in $wall ($seconds s), $fps fps (load average $load_before before, $load_after after)"
  if awk -v a="$fps" -v b="$best_fps" 'BEGIN { exit !(a > b) }'; then
    best_fps=$fps
    best_jobs=$n
  fi
  rm -f "$out/show.mkv"
done
echo "best: $best_jobs jobs, $best_fps fps"
