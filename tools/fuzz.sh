#!/bin/bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in their own build folder and runs each on its
# seed corpus (written from the shipped data at build time).
#
#   tools/fuzz.sh                      20000 runs of every target (the test command's check)
#   tools/fuzz.sh --runs N [TARGET...]
#   tools/fuzz.sh --seconds S [--jobs J] [TARGET...]   a longer search, S seconds a target
#
# Targets: archive song anm score speech font. Inputs that reach new code
# are kept in BUILD/fuzz-found/TARGET for the next run; a failing input is
# written to BUILD/fuzz-crashes/TARGET/ and the script fails. Such an input,
# once its fault is mended, belongs in tests/fuzz/regressions/TARGET/ (every
# build's tests replay it). BUILD is build-fuzz unless VANTOBEL_FUZZ_BUILD says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VANTOBEL_FUZZ_BUILD:-build-fuzz}"
runs=20000
seconds=""
jobs=1
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(archive song anm path score speech font)

CXX=clang++ CC=clang cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTOBEL_FUZZ=ON -DVANTOBEL_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_corpora "${targets[@]/#/fuzz_}"

# A target stops at its first fault, a leak included.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# One target a core, all at once: the short check then takes about as long
# as its slowest target.
run_target() {
  local t="$1"
  local found="$build/fuzz-found/$t" crashes="$build/fuzz-crashes/$t"
  mkdir -p "$found" "$crashes"
  # The short check starts from a fixed seed, so that it is the same search on
  # every run: a regression always shows and a lucky new find cannot make it
  # flaky. Longer searches take a fresh seed each time.
  local limit=(-runs="$runs" -seed=1)
  [[ -n "$seconds" ]] && limit=(-max_total_time="$seconds")
  local parallel=()
  [[ "$jobs" -gt 1 ]] && parallel=(-jobs="$jobs" -workers="$jobs")
  local corpora=("$found" "$build/fuzz-corpus/$t")
  [[ -d "tests/fuzz/regressions/$t" ]] && corpora+=("tests/fuzz/regressions/$t")
  "$build/bin/fuzz_$t" "${limit[@]}" "${parallel[@]}" -max_len=65536 -timeout=20 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 "${corpora[@]}" \
    > "$build/fuzz-$t.log" 2>&1
}

pids=()
for t in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $(nproc) ]]; do sleep 1; done
  run_target "$t" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz.sh: $t: $(grep -E 'stat::number_of_executed_units' "$build/fuzz-$t.log" | tail -1)" >&2
  else
    echo "fuzz.sh: $t failed; see $build/fuzz-$t.log and $build/fuzz-crashes/$t/" >&2
    tail -40 "$build/fuzz-$t.log" >&2
    failed=1
  fi
done
exit "$failed"
