#!/usr/bin/env bash
# The habits `make test` checks: every source file formatted with the project's
# .clang-format, and clang-tidy's checks (.clang-tidy) clean over the core, the ports and
# the front ends. Needs the default build's compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "Some files differ from .clang-format: run clang-format -i on them." >&2
    exit 1
fi

mapfile -t tidy < <(git ls-files 'core/*.cpp' ':(glob)platform/*.cpp' 'platform/posix/*.cpp' 'frontends/qt/*.cpp' \
    'frontends/cli/*.cpp' 'app/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p build -quiet "${tidy[@]}" >"$log" 2>&1 || grep -q "error:" "$log"; then
    grep -E "error:|warning:" "$log" | sort -u >&2 || cat "$log" >&2
    echo "clang-tidy found the problems above." >&2
    exit 1
fi
echo "Format and static analysis: clean."
