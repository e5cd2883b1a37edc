#!/usr/bin/env bash
# The Slurm job array of docs/engines.md, its script and its submission as they stand there, on a
# one-node cluster of throwaway daemons on 127.0.0.1 (munge with its own key and socket,
# slurmctld, slurmd), over six clips with one broken: five tasks COMPLETED 0:0 and one
# FAILED 1:0, each task's output file JSON only; then a
# task cancelled with scancel mid-conversion leaves no output, no private directory and
# no ffmpeg, and ends with status 130, its finished event saying signal 15.
# Usage: slurm_test.sh DIRECTORY_OF_VEXLO
# Ports: VEXLO_TEST_SLURMCTLD_PORT (26817), VEXLO_TEST_SLURMD_PORT (26818).
# The states come from scontrol, not sacct: accounting needs slurmdbd, which listens on
# every address of the machine and has no setting to keep it to 127.0.0.1.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/tests/engines/common.sh"
bindir=$(realpath "$1")
ctld_port=${VEXLO_TEST_SLURMCTLD_PORT:-26817}
slurmd_port=${VEXLO_TEST_SLURMD_PORT:-26818}

work=$(mktemp -d)
trap 'stop_daemons; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
chmod 0755 "$work"
mkdir -p "$work/munge" "$work/state" "$work/spool" "$work/db" "$work/tmp"
host=$(hostname -s)
user=$(id -un)

# munge: its own key, socket, pid and seed files.
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 0700 "$work/munge"
chmod 0600 "$work/munge/munge.key"
munged --foreground --force --key-file="$work/munge/munge.key" \
    --socket="$work/munge/munge.sock" --pid-file="$work/munge/munged.pid" \
    --seed-file="$work/munge/munged.seed" --log-file="$work/munge/munged.log" 2>/dev/null &
daemon_pids+=($!)
wait_for 10 "munged" sh -c "munge -S '$work/munge/munge.sock' -n | unmunge -S '$work/munge/munge.sock'"

cat >"$work/slurm.conf" <<CONF
ClusterName=vexlotest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.sock
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MinJobAge=600
ReturnToService=2
SlurmdParameters=config_overrides
KillWait=5
NodeName=vexlonode NodeAddr=127.0.0.1 NodeHostname=$host CPUs=2 State=UNKNOWN
PartitionName=test Nodes=vexlonode Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"

slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
daemon_pids+=($!)
slurmd -D -N vexlonode >"$work/slurmd.out" 2>&1 &
slurmd_pid=$!
daemon_pids+=($!)
wait_for 30 "the node idle" sh -c '[ "$(sinfo -h -o %t)" = idle ]'
listening=$(ss -ltnH "( sport = :$ctld_port or sport = :$slurmd_port )" | awk '{ print $4 }' | sort)
[ "$listening" = "$(printf '127.0.0.1:%s\n' "$ctld_port" "$slurmd_port" | sort)" ] ||
    fail "the daemons listen on: $listening"

# What the tasks inherit from the submission: vexlo on the PATH, the private directories
# where the test can see them.
export PATH="$bindir:$PATH" TMPDIR="$work/tmp"

# Runs the documented submission in LIBRARY with its script there; prints the job id.
submit() {
    local lib=$1 script text
    script=$(recipe sbatch)
    text=$(recipe sbatch-submit)
    [ -n "$script" ] && [ -n "$text" ] || fail "no Slurm recipe in docs/engines.md"
    echo "${script//\/shared\/library/$lib}" >"$lib/convert.sbatch"
    (eval "${text//\/shared\/library/$lib}") | sed -n 's/^Submitted batch job //p'
}
states() { # task, state and exit code of each task of JOB, as scontrol has them
    scontrol -o show job "$1" | awk '{
        for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = substr($i, length(kv[1]) + 2) }
        print f["ArrayJobId"] "_" f["ArrayTaskId"] "|" f["JobState"] "|" f["ExitCode"]
    }' | sort -t_ -k2 -n
}
finished() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }

# 1. Six clips, the fourth broken.
lib="$work/library"
make_clips "$lib"
job=$(submit "$lib")
[ -n "$job" ] || fail "sbatch gave no job id"
wait_for 180 "job $job's tasks to end" finished "$job"
expected=""
for i in 0 1 2 3 4 5; do
    if [ "$i" -eq 3 ]; then expected+="${job}_$i|FAILED|1:0"$'\n'; else expected+="${job}_$i|COMPLETED|0:0"$'\n'; fi
done
[ "$(states "$job")" = "${expected%$'\n'}" ] || fail "scontrol: $(states "$job")"
for name in a b c e f; do valid_ts "$lib/out/$name.ts" || fail "out/$name.ts is not a valid stream"; done
[ ! -e "$lib/out/d.ts" ] || fail "the broken clip left out/d.ts"
for i in 0 1 2 3 4 5; do
    json="$lib/out/vexlo-${job}_$i.json"
    jq -e . "$json" >/dev/null || fail "task $i's output is not JSON only: $(cat "$json")"
    outcome=$(jq -r 'select(.event == "finished") | .outcome' "$json")
    if [ "$i" -eq 3 ]; then want=failed; else want=converted; fi
    [ "$outcome" = "$want" ] || fail "task $i: $outcome"
done
[ -z "$(ls -A "$work/tmp")" ] || fail "left in TMPDIR: $(ls -A "$work/tmp")"

# 2. scancel during a conversion: no output, no private directory, no ffmpeg, exit 130,
# and the finished event says which signal stopped it.
lib2="$work/long"
mkdir -p "$lib2/clips"
ffmpeg -v error -f lavfi -i testsrc=size=1280x720:rate=25:duration=2 -c:v mpeg4 "$work/short.mp4"
ffmpeg -v error -stream_loop 299 -i "$work/short.mp4" -c copy "$lib2/clips/long.mp4"
job=$(submit "$lib2")
json="$lib2/out/vexlo-${job}_0.json"
wait_for 60 "task 0 under way" grep -q '"event":"progress"' "$json"
scancel "${job}_0"
wait_for 60 "job $job to end" finished "$job"
no_converter() { ! pgrep -f "$lib2/clips/long.mp4"; }
wait_for 30 "the task's ffmpeg to end" no_converter
[ ! -e "$lib2/out/long.ts" ] || fail "the cancelled task left out/long.ts"
[ -z "$(ls -A "$work/tmp")" ] || fail "left in TMPDIR: $(ls -A "$work/tmp")"
jq -e . "$json" >/dev/null || fail "the cancelled task's output is not JSON only: $(cat "$json")"
[ "$(states "$job")" = "${job}_0|CANCELLED|130:0" ] || fail "scontrol: $(states "$job")"
[ "$(jq -c 'select(.event == "finished") | [.outcome, .signal]' "$json")" = '["stopped",15]' ] ||
    fail "the finished event does not say the signal: $(cat "$json")"
[ "$(jq -c 'select(.event == "summary") | .interrupted' "$json")" = true ] ||
    fail "no interrupted summary: $(cat "$json")"
# slurmd's step daemons end just after their task; slurmd is stopped once they have.
no_step() { ! pgrep -P "$slurmd_pid"; }
wait_for 30 "slurmd's step daemons to end" no_step
echo "slurm recipe: OK"
