#!/usr/bin/env bash
# The watch folder's systemd user unit: `systemd-analyze verify` passes on an instance of
# it, with the program as built in place of the installed one.
# Usage: systemd_unit_test.sh UNIT PROGRAM
set -euo pipefail
unit=$(realpath "$1")
program=$(realpath "$2")
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is not installed; skipped."
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^ExecStart=/usr/bin/vexlo watch ' "$unit" || {
    echo "the unit does not start the installed program's watch" >&2
    exit 1
}
sed "s|^ExecStart=/usr/bin/vexlo |ExecStart=$program |" "$unit" >"$work/vexlo-watch@.service"
ln -s "vexlo-watch@.service" "$work/vexlo-watch@spots.service"
if ! (cd "$work" && SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no \
    "$work/vexlo-watch@spots.service") >"$work/said" 2>&1; then
    cat "$work/said" >&2
    exit 1
fi
# verify passes with warnings too: none may be about this unit.
if grep -i "vexlo-watch" "$work/said"; then
    echo "systemd-analyze warns about the unit" >&2
    exit 1
fi
echo "verified"
