#!/usr/bin/env bash
# `make test-engines`: the README's recipes past one machine, run for real on throwaway
# daemons on 127.0.0.1 (tests/engines/). Installs the engines from Debian first, only
# when one is missing; their packages start no service here, the tests start their own.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(openssh-server openssh-client parallel munge slurmctld slurmd slurm-client jq)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

for test in ssh_test slurm_test; do
    echo "== $test"
    start=$(date +%s)
    bash "tests/engines/$test.sh" build
    echo "== $test: $(($(date +%s) - start)) s"
done
