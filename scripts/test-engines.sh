#!/usr/bin/env bash
# `make test-engines`: the recipes of docs/engines.md past one machine, run for real on throwaway
# daemons on 127.0.0.1 (tests/engines/). Installs the engines from Debian first, only
# when one is missing; their packages start no service here, the tests start their own.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(openssh-server openssh-client parallel munge slurmctld slurmd slurm-client jq)
bash scripts/apt-install-missing.sh "${packages[@]}"

for test in ssh_test slurm_test; do
    echo "== $test"
    start=$(date +%s)
    bash "tests/engines/$test.sh" build
    echo "== $test: $(($(date +%s) - start)) s"
done
