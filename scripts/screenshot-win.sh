#!/usr/bin/env bash
# Runs Vexlo.exe under wine on a virtual X display (wine's virtual desktop draws the title
# bar), converts with the stand-in ffmpeg.exe, and saves the window as
# docs/screenshot-windows.png; then started on three files, with the second halfway, as
# docs/screenshot-queue-windows.png. Needs the windows preset built (make test builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win
export WINEPREFIX="$build/wineprefix-screenshot" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Inside the prefix, so that the window shows C:\Videos\clip.mp4.
work="$WINEPREFIX/drive_c/Videos"
rm -rf "$work"
mkdir -p "$work"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/Vexlo.exe" "$work/"
cp "$build/tests/win32/vexlo_standin_ffmpeg.exe" "$work/ffmpeg.exe"
printf 'video' > "$work/clip.mp4"
mkdir -p docs

xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$build" "$work" "$root/docs/screenshot-windows.png" <<'INNER'
set -euo pipefail
build=$1 work=$2 out=$3
cd "$work"
wineboot -i >/dev/null 2>&1 || true
wine explorer /desktop=Vexlo,800x560 Vexlo.exe &
# On the same desktop as the window, which a program elsewhere would not see.
cp "$build/tests/win32/vexlo_screenshot_driver.exe" driver.exe
# The desktop stays while the window is there: the driver runs beside it, and the picture
# is taken once it has written the window's place.
wine explorer /desktop=Vexlo,800x560 driver.exe 'C:\Videos\clip.mp4' clip.ts geometry.txt &
for _ in $(seq 1200); do [ -s geometry.txt ] && break; sleep 0.1; done
geometry=$(tr -d '\r\n' < geometry.txt)
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "$geometry" +repage "$out"
wineserver -k 2>/dev/null || true
INNER

# A queue under way: the stand-in holds the second file halfway while its .hold is there.
for n in 1 2 3; do printf 'video' > "$work/spot-0$n.mp4"; done
: > "$work/spot-02.mp4.hold"
rm -f "$work/geometry.txt" "$work"/*.ts
xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$build" "$work" "$root/docs/screenshot-queue-windows.png" <<'INNER'
set -euo pipefail
build=$1 work=$2 out=$3
cd "$work"
wine explorer /desktop=Vexlo,800x560 Vexlo.exe 'C:\Videos\spot-01.mp4' 'C:\Videos\spot-02.mp4' \
    'C:\Videos\spot-03.mp4' &
wine explorer /desktop=Vexlo,800x560 driver.exe --queue geometry.txt &
for _ in $(seq 1200); do [ -s geometry.txt ] && break; sleep 0.1; done
geometry=$(tr -d '\r\n' < geometry.txt)
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "$geometry" +repage "$out"
rm -f spot-02.mp4.hold
wineserver -k 2>/dev/null || true
INNER
echo "docs/screenshot-windows.png docs/screenshot-queue-windows.png"
