#!/usr/bin/env bash
# The habits `make test` checks: every source file formatted with the project's
# .clang-format, and clang-tidy's checks (.clang-tidy) clean over the core, the ports and
# the front ends. Needs the default build's compile_commands.json. A file whose
# preprocessed input already passed clang-tidy is not checked again (scripts/tidy_cached.py).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "Some files differ from .clang-format: run clang-format -i on them." >&2
    exit 1
fi

mapfile -t tidy < <(git ls-files 'core/*.cpp' ':(glob)platform/*.cpp' 'platform/posix/*.cpp' 'frontends/qt/*.cpp' \
    'frontends/cli/*.cpp' ':(glob)app/*.cpp' ':(glob)app/window/*.cpp')
if ! python3 scripts/tidy_cached.py build "${tidy[@]}"; then
    echo "clang-tidy found the problems above." >&2
    exit 1
fi
echo "Format and static analysis: clean."
