#!/usr/bin/env bash
# Takes the README's pictures of the main window: starts a private Xvfb, runs the program there
# with the virtual cooler preloaded (and the real monitor server on a fake sysfs tree), saves the
# main page, clicks the settings button and saves the settings page.
#   tools/screenshot-window.sh [output folder]      (default docs/)
# writes window-main.png and window-settings.png: the window's own pixels with their alpha (the
# window is layered, so the rounded corners stay transparent), cropped to the window.
# BUILD_DIR names the build tree (default build/); the program is built there when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs}
program=$build/program/velmora-quillon
cooler=$build/program/tools/libvirtualcooler.so

for tool in Xvfb xdotool xwd xwininfo python3; do
  command -v "$tool" >/dev/null || { echo "screenshot-window: $tool is missing (tools/setup-debian.sh installs it)" >&2; exit 1; }
done
if [ ! -x "$program" ] || [ ! -f "$cooler" ] || [ ! -x "$build/program/Senvara/Thermwatch" ] ||
   [ ! -f "$build/program/skins/theme1/img_bkg.png" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j2 --target velmora-quillon virtualcooler thermwatch_hwmon vq_skins
fi

work=$(mktemp -d)
map_name="vq_screenshot_$$"
xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -TERM "$program_pid" 2>/dev/null || true  # ends the monitor server as well
    wait "$program_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "/dev/shm/$map_name"
  rm -rf "$work"
}
trap cleanup EXIT

# A fake sysfs tree with one CPU sensor, so the window shows a real temperature feed.
hwmon=$work/sys/class/hwmon/hwmon0
mkdir -p "$hwmon" "$work/config/Velmora Quillon" "$work/runtime"
chmod 700 "$work/runtime"
echo coretemp >"$hwmon/name"
echo 45900 >"$hwmon/temp1_input"
echo "Package id 0" >"$hwmon/temp1_label"
echo check_updates=0 >"$work/config/Velmora Quillon/settings"  # no update server here

# The server picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "screenshot-window: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# No session bus: the program runs without a tray icon, which the pictures do not show anyway.
env VQ_BACKEND=x11 LD_PRELOAD="$cooler" VIRTUAL_COOLER=count=1 VIRTUAL_COOLER_LOG="$work/reports.log" \
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" VQ_HARDWARE_MAP_NAME="$map_name" \
  THERMWATCH_SYSFS="$work/sys" THERMWATCH_NVML="$work/no-nvml.so" \
  "$program" 2>"$work/program.log" &
program_pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^QUILLON$' | head -n1) || true
[ -n "$wid" ] || { echo "screenshot-window: the window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }

# A hash of the window's pixels (with alpha), for waiting until it has painted and settled.
digest() { xwd -silent -id "$wid" | md5sum | cut -d' ' -f1; }
# Waits (up to 20 s) until the window's pixels differ from `$1` and then hold still for 0.3 s.
wait_settled() {
  local before=$1 now last=""
  for _ in $(seq 400); do
    now=$(digest)
    if [ "$now" != "$before" ]; then
      [ "$now" = "$last" ] && return 0
      last=$now
      sleep 0.3
    else
      sleep 0.05
    fi
  done
  echo "screenshot-window: the window did not settle" >&2
  exit 1
}

# The window's dump as an RGBA PNG: the window's pixels are premultiplied ARGB; PNG wants them
# straight.
save_png() {
  xwd -silent -id "$wid" >"$work/window.xwd"
  python3 - "$work/window.xwd" "$1" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header, depth, width, height = f[0], f[3], f[4], f[5]
order, bpp, stride, ncolors = f[7], f[11], f[12], f[19]
if bpp != 32:
    sys.exit("screenshot-window: window dump has %d bits per pixel" % bpp)
start = header + ncolors * 12
rows = []
opaque = 0
for y in range(height):
    line = data[start + y * stride:start + y * stride + width * 4]
    out = bytearray(b"\0")  # filter type none
    for (v,) in struct.iter_unpack("<I" if order == 0 else ">I", line):
        a = v >> 24 if depth == 32 else 255
        r, g, b = (v >> 16) & 255, (v >> 8) & 255, v & 255
        if 0 < a < 255:
            r, g, b = (min(255, (c * 255 + a // 2) // a) for c in (r, g, b))
        elif a == 0:
            r = g = b = 0
        opaque += a == 255
        out += bytes((r, g, b, a))
    rows.append(bytes(out))
if not opaque:
    sys.exit("screenshot-window: the window has not painted")
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
EOF
  echo "screenshot-window: wrote $1"
}

mkdir -p "$out"
# The feed's first temperature reaches the window within a second or so.
wait_settled none
sleep 1.5
wait_settled none
save_png "$out/window-main.png"

main=$(digest)
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
xdotool mousemove $((X + 420)) $((Y + 26)) click 1  # the settings button, 406..434 x 12..40
wait_settled "$main"
xdotool mousemove $((X - 40)) $((Y - 40))  # off the window: no hover in the picture
sleep 0.3
wait_settled none
save_png "$out/window-settings.png"
