#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine: installs what is missing, builds, then
# runs the show (`tools/setup.sh show`) or every test (`tools/setup.sh test`).
#
# Build output: build/bin/vantobel (the show), build/bin/vantobel-* (tools),
# build/tests/ (test programs). BUILD_DIR overrides the build directory.
# The test command also cross-builds the Windows programs with MinGW-w64 in
# build-win32/ and build-win64/ (tools/windows.sh) and runs them under Wine;
# it builds the fuzz targets with clang in build-fuzz and
# runs each one 20000 times (tools/fuzz.sh; VANTOBEL_SKIP_FUZZ=1 leaves it out).
set -euo pipefail

cd "$(dirname "$0")/.."
mode="${1:-}"
if [[ "$mode" != "show" && "$mode" != "test" ]]; then
  echo "usage: tools/setup.sh show|test" >&2
  exit 2
fi
build_dir="${BUILD_DIR:-build}"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libglu1-mesa-dev libgl1-mesa-dev
  libgl1-mesa-dri libpng-dev fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool glslang-tools sox python3
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  qemu-user clang libclang-rt-14-dev
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The Windows build and its checks under Wine (64- and 32-bit, so the i386
# architecture), with a PulseAudio null sink for the sound check.
windows_packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix ccache wine wine64 wine32:i386 pulseaudio
  libgl1:i386 libgl1-mesa-dri:i386
)
if [[ "$mode" == "test" ]]; then
  missing=()
  for p in "${windows_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
      echo "Installing: ${missing[*]}" >&2
      dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
      apt-get update -qq
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
    else
      echo "Missing packages. Install them with:" >&2
      echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
      echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir"

# A private X server (800x600, so the show's full-screen mode is granted)
# when there is no display, for the tests or a headless run of the show.
xvfb_pid=""
stop_xvfb() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_xvfb EXIT
start_xvfb() {
  for n in $(seq 90 130); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$n ]] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number for Xvfb" >&2
  return 1
}

if [[ "$mode" == "show" ]]; then
  "$build_dir/bin/vantobel"
  exit $?
fi

# Always a private server: the tests switch display modes, which must not
# touch a desktop the tests happen to run on.
start_xvfb
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
tools/windows.sh "$build_dir"
VANTOBEL_REQUIRE_WINDOWS=1 ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

# The readers of outside input under libFuzzer and the sanitizers, briefly:
# enough to catch a regression; tools/fuzz.sh --seconds N searches longer.
if [[ "${VANTOBEL_SKIP_FUZZ:-}" != 1 ]]; then
  tools/fuzz.sh --runs 20000
fi
