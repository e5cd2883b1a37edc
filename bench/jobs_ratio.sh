#!/usr/bin/env bash
# Whether converting two files at once beats one at a time on this machine: a folder of
# short clips through `vexlo convert --out-dir` with --jobs 1 and with --jobs 2, the two
# alternating so that a busy moment of the machine falls on both. A ratio below 1 means
# two at once are faster.
# Usage: jobs_ratio.sh PROGRAM [ROUNDS] [CLIPS]
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-3}
count=${3:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir clips out

for ((i = 0; i < count; i++)); do  # 3 s each, 640x360, 25 fps, a sine tone
    ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=3" \
        -f lavfi -i "sine=duration=3" -c:v mpeg4 -q:v 3 -c:a aac -y "clips/clip$i.mp4"
done
now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

one=() two=()
for ((r = 0; r < rounds; r++)); do
    for jobs in 1 2; do
        rm -f out/*
        start=$(now_ns)
        "$program" convert --jobs "$jobs" --out-dir out clips/*.mp4 > /dev/null
        elapsed=$(($(now_ns) - start))
        if [ "$jobs" = 1 ]; then one+=("$elapsed"); else two+=("$elapsed"); fi
    done
done
o=$(printf '%s\n' "${one[@]}" | median)
t=$(printf '%s\n' "${two[@]}" | median)
awk -v o="$o" -v t="$t" -v n="$count" -v c="$(nproc)" 'BEGIN {
    printf "%d short clips, --jobs 2 / --jobs 1: %.3f (median %.0f ms with 2 at once, %.0f ms one at a time; %d cores)\n",
           n, t / o, t / 1e6, o / 1e6, c }'
