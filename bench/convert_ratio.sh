#!/usr/bin/env bash
# A run through `vexlo convert` against the very same ffmpeg command run directly, timed
# side by side (the two alternate, so that a busy moment of the machine falls on both),
# and the CPU the program spends following a converter that stays silent.
# Usage: convert_ratio.sh PROGRAM [ROUNDS]
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

clip() {  # clip NAME SECONDS: 640x360, 25 fps, a sine tone
    ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=$2" \
        -f lavfi -i "sine=duration=$2" -c:v mpeg4 -q:v 3 -c:a aac -y "$1"
}
now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# ratio NAME CLIP GOAL: median of the program's runs over the median of the direct ones.
ratio() {
    local name=$1 clip=$2 goal=$3 direct=() vexlo=() start
    for ((i = 0; i < rounds; i++)); do
        start=$(now_ns)
        ffmpeg -i "$clip" -x264opts bitrate=4000:vbv-maxrate=4000:vbv-bufsize=166 \
            -vcodec libx264 -acodec mp2 -f mpegts -muxrate 4000K -y direct.ts 2> direct.log
        direct+=($(($(now_ns) - start)))
        start=$(now_ns)
        "$program" convert --rate 4000 "$clip" vexlo.ts > /dev/null
        vexlo+=($(($(now_ns) - start)))
    done
    local d v
    d=$(printf '%s\n' "${direct[@]}" | median)
    v=$(printf '%s\n' "${vexlo[@]}" | median)
    awk -v n="$name" -v d="$d" -v v="$v" -v g="$goal" 'BEGIN {
        printf "%s: %.3f (goal: at most %s; median %.0f ms through vexlo, %.0f ms direct)\n",
               n, v / d, g, v / 1e6, d / 1e6 }'
}

clip short.mp4 2
clip long.mp4 20
ratio "2 s clip, vexlo convert / ffmpeg" short.mp4 1.05
ratio "20 s clip, vexlo convert / ffmpeg" long.mp4 1.01

# A converter that says where it stands, then stays silent for 30 s: what following it costs.
mkdir silent && cd silent
printf '#!/bin/sh\nprintf "  Duration: 00:00:30.00, start\\n" >&2\nsleep 30\nprintf ts > "$(dirname "$0")/out.ts"\n' > ffmpeg
chmod +x ffmpeg
: > clip.mp4
TIMEFORMAT='%U %S %R'
{ time "$program" convert clip.mp4 out.ts > /dev/null 2>&1 || true; } 2> cpu.txt
read -r user system elapsed < cpu.txt
awk -v u="$user" -v s="$system" -v e="$elapsed" 'BEGIN {
    printf "CPU while following a silent converter for 30 s: %.2f%% of a core (goal: under 1%%)\n",
           100 * (u + s) / e }'
