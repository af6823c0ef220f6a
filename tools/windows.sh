#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 (cmake/MinGW-w64.cmake):
#
#   tools/windows.sh [NATIVE_BUILD_DIR]      (default: build, or $BUILD_DIR)
#
# configures build-win32/ (i686) and build-win64/ (x86-64) next to the native
# build and builds only vantobel.exe and vantobel-song.exe in each; the
# build-time tools are taken from the native build, whose tools it builds
# first. ccache is used when it is installed. Output:
#   build-win32/bin/vantobel.exe, build-win32/bin/vantobel-song.exe
#   build-win64/bin/vantobel.exe, build-win64/bin/vantobel-song.exe
set -euo pipefail

cd "$(dirname "$0")/.."
native="${1:-${BUILD_DIR:-build}}"
host_tools=(embed_bytes pack_archive anm_compile compile_song speech_frames_gen)

if [[ ! -f "$native/CMakeCache.txt" ]]; then
  echo "tools/windows.sh: $native is not a configured build folder; run tools/setup.sh first" >&2
  exit 1
fi
cmake --build "$native" --target "${host_tools[@]}" >/dev/null

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
for arch in i686 x86_64; do
  [[ "$arch" == i686 ]] && dir=build-win32 || dir=build-win64
  start=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$PWD/cmake/MinGW-w64.cmake" -DVANTOBEL_WINDOWS_ARCH="$arch" \
    -DVANTOBEL_HOST_TOOLS="$(cd "$native" && pwd)/tools" "${launcher[@]}" >/dev/null
  cmake --build "$dir" --target vantobel vantobel-song
  echo "tools/windows.sh: $dir/bin/vantobel.exe and vantobel-song.exe built in $((SECONDS - start)) s" >&2
done
