#!/usr/bin/env bash
# The SSH recipe of docs/engines.md, word for word, on one sshd listening on 127.0.0.1 at two ports
# that play the machines encoder1 and encoder2 (an ssh config given through PARALLEL_SSH
# names them), over six clips with one broken: the outputs, the job log, --retries and
# --resume-failed as docs/engines.md says.
# Usage: ssh_test.sh DIRECTORY_OF_VEXLO
# Ports: VEXLO_TEST_SSH_PORT1 (22021) and VEXLO_TEST_SSH_PORT2 (22022).
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/tests/engines/common.sh"
bindir=$(realpath "$1")
port1=${VEXLO_TEST_SSH_PORT1:-22021}
port2=${VEXLO_TEST_SSH_PORT2:-22022}

work=$(mktemp -d)
made_privsep=
cleanup() {
    stop_daemons
    [ -z "$made_privsep" ] || rmdir /run/sshd 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
lib="$work/library"
mkdir -p "$lib" "$work/tmp" "$work/bin"

# The remote side finds `vexlo` on the PATH: a wrapper that notes each run, for --retries.
cat >"$work/bin/vexlo" <<WRAPPER
#!/bin/sh
echo "\$*" >>"$work/runs.log"
exec "$bindir/vexlo" "\$@"
WRAPPER
chmod +x "$work/bin/vexlo"

ssh-keygen -q -t ed25519 -N '' -C vexlo-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C vexlo-test-user -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port1
ListenAddress 127.0.0.1:$port2
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
SetEnv PATH=$work/bin:/usr/local/bin:/usr/bin:/bin TMPDIR=$work/tmp
CONF
cat >"$work/ssh_config" <<CONF
Host encoder1 encoder2
    HostName 127.0.0.1
    User $(id -un)
    IdentityFile $work/user_key
    IdentitiesOnly yes
    HostKeyAlias vexlo-test
    UserKnownHostsFile $work/known_hosts
    StrictHostKeyChecking yes
    BatchMode yes
Host encoder1
    Port $port1
Host encoder2
    Port $port2
CONF
echo "vexlo-test $(cut -d' ' -f1-2 "$work/host_key.pub")" >"$work/known_hosts"

# sshd needs its privilege separation directory; made here only when missing.
if [ ! -d /run/sshd ]; then mkdir -m 0755 /run/sshd && made_privsep=1; fi
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
daemon_pids+=($!)
export PARALLEL_SSH="ssh -F $work/ssh_config"
wait_for 10 "sshd on 127.0.0.1:$port1 and :$port2" \
    sh -c "$PARALLEL_SSH encoder1 true && $PARALLEL_SSH encoder2 true"

make_clips "$lib"
# The recipe, with the test's folder for /shared/library and an option added after
# `parallel` for the later runs.
run_recipe() {
    local text
    text=$(recipe ssh)
    [ -n "$text" ] || fail "no ssh recipe in docs/engines.md"
    text=${text//\/shared\/library/$lib}
    text=${text/parallel /parallel $1 }
    (eval "$text")
}
exitvals() { # Seq and Exitval of each line of the job log, by sequence number
    awk -F'\t' 'NR > 1 { print $1 " " $7 }' "$lib/convert.log" | sort -n
}
stamp() { stat -c '%i %Y' "$lib"/out/{a,b,c,e,f}.ts; }
check_outputs() {
    local name
    for name in "$@"; do valid_ts "$lib/out/$name.ts" || fail "out/$name.ts is not a valid stream"; done
}
no_stray() {
    [ -z "$(ls -A "$work/tmp")" ] || fail "left in TMPDIR: $(ls -A "$work/tmp")"
    [ ! -e "$lib/out/d.ts" ] || fail "the broken clip left out/d.ts"
}

# 1. Six clips, one broken: five converted, the sequence number of d.mp4 (4) failed.
status=0
run_recipe "" >"$work/run1.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/run1.out"; fail "parallel's status is $status, not 1"; }
check_outputs a b c e f
no_stray
[ "$(exitvals)" = "$(printf '1 0\n2 0\n3 0\n4 1\n5 0\n6 0')" ] ||
    fail "job log: $(cat "$lib/convert.log")"
grep -q "Invalid data found" "$work/run1.out" || fail "no reason given: $(cat "$work/run1.out")"
cut -f2 "$lib/convert.log" | grep -q encoder1 && cut -f2 "$lib/convert.log" | grep -q encoder2 ||
    fail "not both machines ran jobs: $(cat "$lib/convert.log")"

# 2. --resume-failed reruns d.mp4 alone, now a video, and leaves the others untouched.
before=$(stamp)
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
    -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac -f mp4 -y "$lib/clips/d.mp4"
: >"$work/runs.log"
run_recipe --resume-failed >"$work/run2.out" 2>&1 || { cat "$work/run2.out"; fail "--resume-failed failed"; }
[ "$(cat "$work/runs.log")" = "convert clips/d.mp4 out/d.ts" ] ||
    fail "--resume-failed ran: $(cat "$work/runs.log")"
[ "$(stamp)" = "$before" ] || fail "--resume-failed touched a converted output"
check_outputs a b c d e f
[ "$(awk -F'\t' '$1 == 4 { print $7 }' "$lib/convert.log" | tr '\n' ' ')" = "1 0 " ] ||
    fail "job log after --resume-failed: $(cat "$lib/convert.log")"

# 3. --retries 2: the broken clip is tried twice, once on each machine; the others once.
echo "this is not a video" >"$lib/clips/d.mp4"
rm -rf "$lib/out" "$lib/convert.log"
: >"$work/runs.log"
status=0
run_recipe "--retries 2" >"$work/run3.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/run3.out"; fail "with --retries, status $status"; }
[ "$(grep -c 'clips/d.mp4' "$work/runs.log")" -eq 2 ] || fail "d.mp4 runs: $(cat "$work/runs.log")"
[ "$(wc -l <"$work/runs.log")" -eq 7 ] || fail "runs: $(cat "$work/runs.log")"
[ "$(exitvals)" = "$(printf '1 0\n2 0\n3 0\n4 1\n5 0\n6 0')" ] ||
    fail "job log with --retries: $(cat "$lib/convert.log")"
check_outputs a b c e f
no_stray
echo "ssh recipe: OK"
