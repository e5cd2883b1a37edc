#!/usr/bin/env bash
# vexlo-cli.exe and Vexlo.exe under wine with a real win64 ffmpeg.exe (the npm registry's
# @ffmpeg-installer/win32-x64, fetched by scripts/fetch-ffmpeg-win.sh), installed beside
# the programs and found from another folder: a 5 s clip converts to h264 + mp2 in MPEG-TS
# (checked with Linux ffprobe), a broken source ends with status 1 and ffmpeg's message,
# and accented names convert; the window converts a queue of three clips given on its
# command line, one of them broken, to its summary.
# Usage: real_ffmpeg_test.sh BUILD_DIR DRIVER_EXE
# (WINEPREFIX and the wine settings in the environment; DRIVER_EXE clicks through the window)
set -euo pipefail
build=$(realpath "$1")
driver=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
ffmpeg_exe=$(bash "$root/scripts/fetch-ffmpeg-win.sh")
export LC_ALL=C.UTF-8  # names with accents reach wine as UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
gui=
trap '[ -z "$gui" ] || kill "$gui" 2>/dev/null || true; rm -rf "$work"' EXIT

# The programs in a folder of their own with ffmpeg.exe beside them, as an install leaves
# them; each is started from another folder, where there is no ffmpeg.exe.
tools="$work/Tools/Vexlo"
mkdir -p "$tools" "$work/Videos/Vidéos"
cp "$build/vexlo-cli.exe" "$build/Vexlo.exe" "$ffmpeg_exe" "$tools/"
cd "$work/Videos"
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=5 -f lavfi -i sine=duration=5 \
    -c:v mpeg4 -c:a aac clip.mp4
cp clip.mp4 "Vidéos/été.mp4"
echo "this is not a video" >broken.mp4

stream_ok() { # h264 and mp2 in MPEG-TS, about 5 s long
    local format codecs duration
    format=$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1")
    codecs=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$1" | sort -u | xargs)
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
    [ "$format" = mpegts ] && [ "$codecs" = "h264 mp2" ] &&
        awk -v d="$duration" 'BEGIN { exit !(d > 4.5 && d < 5.5) }' ||
        fail "$1: $format, $codecs, $duration s"
}
cli() { wine "$tools/vexlo-cli.exe" "$@" </dev/null; }

status=0
cli convert clip.mp4 clip.ts >cli.out 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vexlo-cli.exe ended with $status: $(cat cli.out)"
stream_ok clip.ts

status=0
cli convert 'Vidéos\été.mp4' 'Vidéos\été.ts' >accents.out 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "accented names: status $status: $(cat accents.out)"
stream_ok "Vidéos/été.ts"

status=0
cli convert broken.mp4 broken.ts >broken.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a broken source ended with $status: $(cat broken.out)"
grep -q "Invalid data found when processing input" broken.out || fail "no message: $(cat broken.out)"
[ ! -s broken.ts ] || fail "broken.ts has data"

# The window, driven as a user would: source and destination typed in, CONVERT clicked,
# "Conversion OK" awaited.
wine "$tools/Vexlo.exe" </dev/null >/dev/null 2>&1 &
gui=$!
status=0
wine "$driver" clip.mp4 window.ts geometry.txt </dev/null \
    >driver.out 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "Vexlo.exe did not show Conversion OK (driver status $status)"
stream_ok window.ts
kill "$gui" 2>/dev/null || true
wait "$gui" 2>/dev/null || true
gui=

# The window started on three files, as "Open with" starts it on a multi-selection: CONVERT
# converts each in turn, and the summary names the broken one.
mkdir Queue
cp clip.mp4 Queue/one.mp4
cp broken.mp4 Queue/broken.mp4
cp clip.mp4 Queue/two.mp4
cd Queue
wine "$tools/Vexlo.exe" one.mp4 broken.mp4 two.mp4 </dev/null >/dev/null 2>&1 &
gui=$!
status=0
wine "$driver" --run-queue pane.txt </dev/null >driver.out 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the queue did not reach its summary: $(cat pane.txt 2>/dev/null)"
grep -q "2 of 3 files converted." pane.txt || fail "summary: $(cat pane.txt)"
grep -q "Failed: broken.mp4 (.*Invalid data found when processing input" pane.txt ||
    fail "the broken clip's line: $(cat pane.txt)"
stream_ok one.ts
stream_ok two.ts
[ ! -s broken.ts ] || fail "Queue/broken.ts has data"
echo "real ffmpeg.exe: OK"
