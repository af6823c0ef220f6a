#!/usr/bin/env bash
# live_fps: the live show's frame rate at chosen moments. For each start time
# it runs `vantobel --window --start T --frame-rate` (sound through SDL's
# dummy driver unless SDL_AUDIODRIVER is set), waits until the show says its
# frames have begun (start-up and the run-through to T excluded), lets it run
# SECONDS more (default 6), ends it with SIGTERM as a window close would, and
# prints the frame count the show reports on exit. Needs an X display (Xvfb
# 800x600x24 will do); LP_NUM_THREADS, when set, goes to the show.
#   DISPLAY=:52 bench/frame/live_fps.sh build/bin/vantobel 60 105
# One line per moment with the load average beside it; the last line is the
# lowest rate: `lowest: N fps at T s`.
set -euo pipefail

show="${1:-build/bin/vantobel}"
shift || true
starts=("$@")
((${#starts[@]})) || starts=(60 105)
seconds="${SECONDS_PER_MOMENT:-6}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
log="$(mktemp)"
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -f "$log"' EXIT

lowest=""
lowest_at=""
for t in "${starts[@]}"; do
  : >"$log"
  "$show" --window --start "$t" --frame-rate >"$log" 2>&1 &
  pid=$!
  # Start-up plus the run-through to T; give up after two minutes.
  for _ in $(seq 1200); do
    grep -q "counting frames" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "counting frames" "$log"; then
    cat "$log" >&2
    echo "live_fps: the show at $t s did not begin its frames" >&2
    exit 1
  fi
  sleep "$seconds"
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
  line=$(grep -E "frames in .* fps" "$log" || true)
  fps=$(sed -E 's/.*: ([0-9.]+) fps/\1/' <<<"$line")
  if [[ -z "$line" ]]; then
    cat "$log" >&2
    echo "live_fps: the show at $t s printed no frame count" >&2
    exit 1
  fi
  echo "from $t s: ${line#vantobel: } (load average $load)"
  if [[ -z "$lowest" ]] || awk -v a="$fps" -v b="$lowest" 'BEGIN { exit !(a < b) }'; then
    lowest=$fps
    lowest_at=$t
  fi
done
echo "lowest: $lowest fps at $lowest_at s"
