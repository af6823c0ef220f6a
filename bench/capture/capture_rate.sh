#!/usr/bin/env bash
# capture_rate: vantobel-capture's frames per second over a short span at a
# busy moment (the box tree at 104 s), per picture size and file format,
# each run timed with /usr/bin/time -v. Needs an X display (Xvfb 800x600x24
# will do):
#   DISPLAY=:52 bench/capture/capture_rate.sh [build/bin/vantobel-capture]
# Settings from the environment:
#   SIZES="800x450 1920x1080 3840x2160"
#                          picture sizes; any other than 800x450 is passed as --size WxH
#   SPANS="2 0.5 0.25"     the span's length per size, show seconds (a larger
#                          picture takes longer a frame, so its span is shorter)
#   FORMATS="mkv mp4 webm" file formats
#   FROM=104               the span's start, show seconds
#   JOBS=1                 --jobs; JOBS= (empty) leaves it to the capture's default
# Start-up and the run to the span cost the same for every span, so each
# size is also captured for its first frame alone, and the rate is that of
# the frames beyond it: (frames - 1) / (wall - wall of one frame). On a
# machine whose load changes between the runs that difference can mislead,
# so each run also gives the rate from its own time split (one process
# only): written frames / (time drawing + time writing). One line per run;
# the last line holds every figure:
#   capture fps: 800x450 mkv F mp4 F webm F
set -euo pipefail

capture="${1:-build/bin/vantobel-capture}"
read -r -a sizes <<<"${SIZES:-800x450 1920x1080 3840x2160}"
read -r -a spans <<<"${SPANS:-2 0.5 0.25}"
read -r -a formats <<<"${FORMATS:-mkv mp4 webm}"
from="${FROM:-104}"
jobs="${JOBS-1}"
fps=60
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

one=$(awk -v a="$from" -v f=$fps 'BEGIN { print a + 0.5 / f }')

# Wall seconds of one capture; its summary and peak memory go to stderr.
timed() {
  local log="$out/run.log"
  local jobs_args=()
  [[ -n "$jobs" ]] && jobs_args=(--jobs "$jobs")
  if ! /usr/bin/time -v "$capture" "$@" "${jobs_args[@]}" 2>"$log" >/dev/null; then
    tail -5 "$log" >&2
    return 1
  fi
  grep -E "^vantobel-capture: [0-9]+ frames run" "$log" >&2 || true
  # written / ((drawn % + writing %) of the wall), from the one-process summary
  sed -nE 's/^vantobel-capture: [0-9]+ frames run, [0-9]+ drawn, ([0-9]+) written in ([0-9.]+) s; drawn frames \(passes, updates, read-back\) ([0-9]+)%.* writing ([0-9]+)%$/\1 \2 \3 \4/p' "$log" |
    awk '{ t = $2 * ($3 + $4) / 100; if (t > 0) printf "    drawing and writing alone: %.2f fps\n", $1 / t }' >&2
  grep -E "Maximum resident" "$log" | sed 's/^\s*/    /' >&2
  awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }'
}

summary="capture fps:"
for i in "${!sizes[@]}"; do
  size="${sizes[$i]}"
  seconds="${spans[$i]:-${spans[${#spans[@]}-1]}}"
  to=$(awk -v a="$from" -v b="$seconds" 'BEGIN { print a + b }')
  frames=$(awk -v s="$seconds" -v f=$fps 'BEGIN { printf "%d", s * f + 0.5 }')
  size_args=()
  [[ "$size" != 800x450 ]] && size_args=(--size "$size")
  base=$(timed -o "$out/one.mkv" --from "$from" --to "$one" "${size_args[@]}")
  echo "$size: start-up, run to $from s and one frame: $base s"
  summary+=" $size"
  for format in "${formats[@]}"; do
    wall=$(timed -o "$out/span.$format" --from "$from" --to "$to" "${size_args[@]}")
    rate=$(awk -v n="$frames" -v w="$wall" -v b="$base" \
      'BEGIN { if (w > b) printf "%.2f", (n - 1) / (w - b); else print "n/a" }')
    bytes=$(stat -c %s "$out/span.$format")
    echo "$size $format: $frames frames from $from s in $wall s, $rate fps, $bytes bytes"
    summary+=" $format $rate"
    rm -f "$out/span.$format"
  done
done
echo "$summary"
