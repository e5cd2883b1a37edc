#!/usr/bin/env bash
# The start-up of `vexlo --version` against `ffmpeg -version`, run in turn in one loop (so
# that a busy moment of the machine falls on both): what a Slurm array or a GNU parallel
# run pays per file before any work. The median of each, and their ratio.
# Usage: startup_ratio.sh PROGRAM [ROUNDS]
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-41}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# Wall time of one run in microseconds, read from bash's own clock (no process of its own).
run_us() {
    local start=$EPOCHREALTIME end
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo $((${end//[.,]/} - ${start//[.,]/}))
}

# Once each first: the files come into the page cache.
run_us "$program" --version >/dev/null
run_us ffmpeg -version >/dev/null
vexlo=() direct=()
for ((i = 0; i < rounds; i++)); do
    vexlo+=("$(run_us "$program" --version)")
    direct+=("$(run_us ffmpeg -version)")
done
v=$(printf '%s\n' "${vexlo[@]}" | median)
d=$(printf '%s\n' "${direct[@]}" | median)
awk -v v="$v" -v d="$d" -v n="$rounds" 'BEGIN {
    printf "vexlo --version / ffmpeg -version, start-up: %.3f (goal: under 0.1; median %.1f ms against %.1f ms, %d runs each)\n",
           v / d, v / 1e3, d / 1e3, n }'
