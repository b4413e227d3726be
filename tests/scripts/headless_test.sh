#!/usr/bin/env bash
# The build for machines without a desktop (-DVARKONIX_DISPLAY=OFF): it links no display or audio
# library, plays a batch exactly as the ordinary build does, and ends a configuration that asks
# for graphics with the same report as the ordinary build on a machine with no display.
# Usage: headless_test.sh HEADLESS_PROGRAM ORDINARY_PROGRAM EXAMPLES_DIR
set -euo pipefail
headless=$1 ordinary=$2 examples=$3
if [ ! -x "$headless" ]; then
  echo "SKIP: no headless build at $headless (scripts/test builds it)"
  exit 77
fi

libraries=$(ldd "$headless")
if grep -iE 'sdl|x11|xcb|xext|xcursor|xrandr|xi\.|xss|xkb|wayland|pulse|asound|libgl|egl|drm|decor' \
  <<<"$libraries"; then
  echo "FAIL: the headless build links the display or audio libraries above"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$examples"

# Same matches, same report.
"$ordinary" --batch --seed 11 --matches 40 tournament.cfg >"$work/ordinary.txt"
"$headless" --batch --seed 11 --matches 40 tournament.cfg >"$work/headless.txt"
cmp "$work/ordinary.txt" "$work/headless.txt"

# Graphics: the ordinary build with no display reachable fails the same way (SDL may add a
# warning of its own on standard error, so only the game's report is compared).
run_graphics() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$1" --seed 3 melee.cfg </dev/null \
    >"$2" 2>"$2.errors" || status=$?
  echo "status $status" >>"$2"
}
run_graphics "$ordinary" "$work/ordinary-graphics.txt"
run_graphics "$headless" "$work/headless-graphics.txt"
grep -q 'Graphic initialization error' "$work/headless-graphics.txt"
grep -qx 'status 1' "$work/headless-graphics.txt"
cmp "$work/ordinary-graphics.txt" "$work/headless-graphics.txt"
# Its hint names what this build can do, not a video driver it does not have.
grep -q 'built without a display: put -GN' "$work/headless-graphics.txt.errors"
! grep -q SDL_VIDEODRIVER "$work/headless-graphics.txt.errors"
echo "headless build: no display library, same batch, graphics refused"
