#!/bin/sh
# A file of another user on the wine prefix's C: drive (C:\vexlo-foreign\theirs.ts), a
# program of theirs (C:\vexlo-foreign\tools\ffmpeg.exe), and a
# private directory of theirs that looks left by a killed command line (vexlo-theirs0000 in
# a temporary folder of its own, C:\vexlo-foreign\temp, so that no other test's run sweeps
# it first; only the directory is theirs, so that its owner alone tells it from a dead one
# of the user's), for the tests of the ownership checks: wine takes a file's owner from its
# Unix owner. Only root can give a file away; otherwise there is none, and those tests say
# they were skipped.
#   foreign_file.sh make | remove      (WINEPREFIX names the prefix)
set -eu
dir="$WINEPREFIX/drive_c/vexlo-foreign"
private="$dir/temp/vexlo-theirs0000"
rm -rf "$dir"
[ "$1" = make ] || exit 0
[ "$(id -u)" = 0 ] || exit 0
other=$(id -u nobody 2>/dev/null) || exit 0
mkdir -p "$dir"
printf 'theirs' >"$dir/theirs.ts"
chown "$other" "$dir/theirs.ts"
chmod 666 "$dir/theirs.ts"
# A program of theirs that no one else may change, as a start-up folder may hold.
mkdir "$dir/tools"
printf 'MZ' >"$dir/tools/ffmpeg.exe"
chown "$other" "$dir/tools/ffmpeg.exe"
chmod 755 "$dir/tools/ffmpeg.exe"
mkdir -p "$private"
printf 'theirs' >"$private/log.txt"
: >"$private/.vexlo-alive"
chmod 700 "$private"
chown "$other" "$private"
