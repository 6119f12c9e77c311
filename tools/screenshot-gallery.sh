#!/usr/bin/env bash
# Takes the README's picture of the gallery example: starts a private Xvfb, runs the gallery
# on it, ticks its check box, rests the pointer on the Apply button and saves both of its windows
# (the gallery and "Zelvo widgets" beside it) with a margin of the (black) screen around them.
#   tools/screenshot-gallery.sh [output.png]      (default docs/gallery.png)
# BUILD_DIR names the build tree (default build/); the gallery is built there when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/gallery.png}
gallery=$build/examples/gallery/zelvo-gallery

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot-gallery: $tool is missing (tools/setup-debian.sh installs it)" >&2; exit 1; }
done
if [ ! -x "$gallery" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j2 --target zelvo-gallery
fi

work=$(mktemp -d)
xvfb_pid=""
gallery_pid=""
cleanup() {
  [ -n "$gallery_pid" ] && kill "$gallery_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset -br 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "screenshot-gallery: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export VQ_BACKEND=x11

"$gallery" &
gallery_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zelvo gallery$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT

# The screen as the server holds it. Not `xwd -root`: with windows of another depth than the
# root's it puts the picture together window by window, and shows the gallery black over the
# clear middle of its shadow.
screen() { import -silent -window root miff:-; }
# The pixel at (x, y) of the screen, as ImageMagick names it.
pixel() { screen | convert miff:- -format "%[pixel:p{$1,$2}]" info:; }
# Waits (up to 20 s) until the pixel at (x, y) is no longer `$3`.
wait_change() {
  for _ in $(seq 400); do
    [ "$(pixel "$1" "$2")" != "$3" ] && return 0
    sleep 0.05
  done
  echo "screenshot-gallery: the gallery did not change at $1,$2" >&2
  exit 1
}

# The gallery has painted once the Apply button (24..120 x 232..264) is no longer black.
wait_change $((X + 36)) $((Y + 248)) "$(convert xc:black -format '%[pixel:p{0,0}]' info:)"
# Tick the check box; the status line (24.. x 340..366) shows what was clicked.
status_before=$(screen | convert miff:- -crop 472x26+$((X + 24))+$((Y + 340)) +repage -format '%#' info:)
xdotool mousemove $((X + 308)) $((Y + 71)) click 1
for _ in $(seq 400); do
  now=$(screen | convert miff:- -crop 472x26+$((X + 24))+$((Y + 340)) +repage -format '%#' info:)
  [ "$now" != "$status_before" ] && break
  sleep 0.05
done
hover_before=$(pixel $((X + 36)) $((Y + 248)))
xdotool mousemove $((X + 36)) $((Y + 248))
wait_change $((X + 36)) $((Y + 248)) "$hover_before"

# The widgets window stands to the right of the gallery: the picture holds both.
widgets=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zelvo widgets$' | head -n1)
left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
eval "$(xdotool getwindowgeometry --shell "$widgets")"
left=$((X < left ? X : left)) top=$((Y < top ? Y : top))
right=$((X + WIDTH > right ? X + WIDTH : right)) bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
sleep 0.5  # the widgets window's first frame

mkdir -p "$(dirname "$out")"
margin=16
screen |
  convert miff:- -crop $((right - left + 2 * margin))x$((bottom - top + 2 * margin))+$((left - margin))+$((top - margin)) +repage \
    -strip -define png:compression-level=9 "$out"
echo "screenshot-gallery: wrote $out"
