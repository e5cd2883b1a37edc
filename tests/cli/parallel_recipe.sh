#!/usr/bin/env bash
# The first recipe of docs/engines.md, as a user types it: GNU parallel runs one `vexlo convert` per
# clip, two at once. Every output is a valid transport stream, no file of Vexlo's is left
# in the clips' folder, the output folder or the temporary directory, and the status is 0;
# with a broken source among them the status is not 0 and the other outputs are valid.
# Usage: parallel_recipe.sh DIRECTORY_OF_VEXLO
set -euo pipefail
PATH="$(realpath "$1"):$PATH"
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir clips out tmp
export TMPDIR="$work/tmp"

for name in one two three; do
    ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
        -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac "clips/$name.mp4"
done

fail() { echo "FAIL: $*" >&2; exit 1; }
valid() { [ "$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1")" = mpegts ]; }
no_stray() {
    local stray
    stray=$(find clips out tmp \( -name vexloCmd.bat -o -name log.txt -o -path 'tmp/*' \) -print)
    [ -z "$stray" ] || fail "left behind: $stray"
}

status=0
parallel -j2 vexlo convert {} out/{/.}.ts ::: clips/* > parallel.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat parallel.out; fail "parallel ended with status $status"; }
for name in one two three; do valid "out/$name.ts" || fail "out/$name.ts is not valid"; done
[ "$(ls out | wc -l)" -eq 3 ] || fail "unexpected outputs: $(ls out)"
no_stray

rm out/*
echo "this is not a video" > clips/broken.mp4
status=0
parallel -j2 vexlo convert {} out/{/.}.ts ::: clips/* > parallel.out 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat parallel.out; fail "a broken source gave status 0"; }
grep -q "Invalid data found" parallel.out || { cat parallel.out; fail "no reason given"; }
for name in one two three; do valid "out/$name.ts" || fail "out/$name.ts is not valid"; done
[ ! -s out/broken.ts ] || fail "broken.ts has data"
rm -f out/broken.ts
no_stray
echo "parallel recipe: OK"
