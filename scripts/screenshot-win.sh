#!/usr/bin/env bash
# Runs Vexlo.exe under wine on a virtual X display (wine's virtual desktop draws the title
# bar), converts with the stand-in ffmpeg.exe, and saves the window as
# docs/screenshot-windows.png. Needs the windows preset built (make test builds it).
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
wine explorer /desktop=Vexlo,800x560 driver.exe 'C:\Videos\clip.mp4' clip.ts geometry.txt
for _ in $(seq 300); do [ -s geometry.txt ] && break; sleep 0.1; done
geometry=$(tr -d '\r\n' < geometry.txt)
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "$geometry" +repage "$out"
INNER
echo "docs/screenshot-windows.png"
