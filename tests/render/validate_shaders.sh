#!/bin/sh
# Checks every shader source as desktop GLSL 110 with glslangValidator, the
# lit ones with the common source appended exactly as buildProgram joins them
# (own text first, nothing in between).
# Usage: validate_shaders.sh <shaders dir> [glslangValidator]
set -u
dir=$1
validator=${2:-glslangValidator}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

check() {  # check <stage> <source> [<appended common source>]
  stage=$1
  name=$2
  joined=$tmp/$name
  if [ $# -ge 3 ]; then cat "$dir/$name" "$dir/$3" >"$joined"; else cat "$dir/$name" >"$joined"; fi
  if out=$("$validator" -d -S "$stage" "$joined" 2>&1); then
    echo "ok   $name${3:+ + $3}"
  else
    echo "FAIL $name${3:+ + $3}"
    echo "$out"
    status=1
  fi
}

for name in Colored.vsf ColoredTorus.vsf Floor.vsf FontOutline.vsf LogoFont.vsf; do
  check vert "$name" Common.vsf
done
for name in Colored.fsf Floor.fsf FontGlowing.fsf LogoFont.fsf; do
  check frag "$name" Common.fsf
done
for name in DoNothing.vsf EarlyZ.vsf EarlyZScaled.vsf EarlyZTorus.vsf ToVelocity.vsf \
  ToVelocityTorus.vsf; do
  check vert "$name"
done
for name in DoNothing.fsf EarlyZ.fsf FontOutline.fsf MotionblurAndBloom.fsf ToVelocity.fsf; do
  check frag "$name"
done
exit $status
