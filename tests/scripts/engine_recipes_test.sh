#!/usr/bin/env bash
# `make test-engines` runs the recipes of docs/engines.md as they stand there, found by
# their marks; it needs root and daemons, so it is not part of ctest. This checks, without
# either, that each recipe it looks for is still there, whole, and valid bash: a mark lost
# or a block broken in an edit of the text fails here, not only on an engine run.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/tests/engines/common.sh"

# NAME<TAB>a line the recipe must hold.
while IFS=$'\t' read -r name line; do
    text=$(recipe "$name")
    [ -n "$text" ] || fail "no recipe \"$name\" in docs/engines.md"
    bash -n <<<"$text" || fail "recipe \"$name\" is not valid bash"
    grep -qF -- "$line" <<<"$text" || fail "recipe \"$name\" lacks: $line"
done <<'CASES'
ssh	parallel --joblog convert.log --sshlogin 2/encoder1,2/encoder2 --workdir /shared/library \
sbatch	exec vexlo convert --json "$clip" "/shared/library/out/$name.ts"
sbatch-submit	sbatch --array=0-$((${#clips[@]} - 1))%8 convert.sbatch
CASES
echo "ok"
