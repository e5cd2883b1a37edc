#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzz preset for the given number of seconds, starting
# from the saved corpus (fuzz/corpus/NAME, read only) and a working corpus of the build's
# own, and prints the executions and what was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
status=0
for target in log_reader log_fields job_paths quote_path; do
    work=build-fuzz/corpus/$target
    mkdir -p "$work" build-fuzz/findings
    log=build-fuzz/fuzz_$target.log
    if ./build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/"$target"- "$work" fuzz/corpus/"$target" >"$log" 2>&1; then
        result="no finding"
    else
        result="FINDING: see $log and build-fuzz/findings/"
        status=1
    fi
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "$target: $runs executions in ${seconds}s, $result"
done
exit $status
