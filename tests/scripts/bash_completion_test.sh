#!/usr/bin/env bash
# The bash completion, sourced into a plain bash (no bash-completion package) and asked as
# readline asks it, in a folder of known files: the command, the options, the rates, the
# files, and video files only for the window; and the options (long and short) and rates
# it offers are those PROGRAM's `convert --help` and `watch --help` list.
# Usage: bash_completion_test.sh COMPLETION_FILE PROGRAM
set -euo pipefail
completion=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir clips out
touch clips/a.mp4 clips/B.MKV clips/notes.txt 'clips/with space.avi' -- -odd.mp4

# shellcheck source=/dev/null
. "$completion"
complete -p vexlo | grep -q -- '-F _vexlo vexlo$' || { echo "FAIL: not registered for vexlo" >&2; exit 1; }

# What the completion offers for LINE, the cursor at its end, sorted, one per line. The
# words are split as readline splits them: "--rate=" is "--rate" and "=".
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _vexlo
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort; fi
}

failures=0
# LINE<TAB>EXPECTED, EXPECTED the offers joined with spaces.
while IFS=$'\t' read -r line expected; do
    got=$(complete_line "$line" | paste -sd' ')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: \"$line\" offered \"$got\", expected \"$expected\"" >&2
        failures=$((failures + 1))
    fi
done <<'CASES'
vexlo conv	convert
vexlo --v	--version
vexlo convert --ra	--rate
vexlo convert --rate 	2500 4000
vexlo convert --rate 4	4000
vexlo convert --rate=	2500 4000
vexlo convert --j	--jobs --json
vexlo convert --json --j	--jobs
vexlo convert --s	--skip-existing
vexlo convert --qu	--quiet
vexlo convert --o	--out-dir --output
vexlo convert -n -q --	--help --jobs --json --out-dir --output --rate --verbose
vexlo convert --quiet --skip-existing -	--help --jobs --json --out-dir --output --rate --verbose -h -o
vexlo convert -o 	-odd.mp4 clips out
vexlo convert -o -	-odd.mp4
vexlo convert --output=	-odd.mp4 clips out
vexlo convert a.mp4 -o clips/	clips/B.MKV clips/a.mp4 clips/notes.txt clips/with space.avi
vexlo convert --out-dir 	clips out
vexlo convert clips/	clips/B.MKV clips/a.mp4 clips/notes.txt clips/with space.avi
vexlo convert -- -o	-odd.mp4
vexlo clips/	clips/B.MKV clips/a.mp4 clips/with space.avi
vexlo clips/a.mp4 clips/n	
vexlo 	-odd.mp4 clips convert out watch
vexlo wa	watch
vexlo watch --d	--done-dir
vexlo watch --json --j	--jobs
vexlo watch --settle 	
vexlo watch --rate 	2500 4000
vexlo watch --out-dir 	clips out
vexlo watch --out-dir out 	clips out
CASES

# The program's own word, for each command: its options ("-o,--output DEST"), and the rates
# --rate takes ("--rate KBPS   Bit rate in kbit/s: 2500 or 4000 (default 2500)").
for command in convert watch; do
    help=$("$program" "$command" --help)
    spellings=$(awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1 }' <<<"$help" |
        tr ',' '\n')
    listed=$(grep -- '^--' <<<"$spellings" | LC_ALL=C sort | paste -sd' ' || true)
    short=$(grep -x -- '-[[:alpha:]]' <<<"$spellings" | LC_ALL=C sort | paste -sd' ' || true)
    rates=$(awk '$1 == "--rate"' <<<"$help" | sed 's/(default.*//' | grep -oE '\b[0-9]+\b' |
        sort -nu | paste -sd' ' || true)
    if [ -z "$listed" ] || [ -z "$short" ] || [ -z "$rates" ]; then
        echo "FAIL: no options, short options or rates in: $help" >&2
        exit 1
    fi
    got=$(complete_line "vexlo $command --" | paste -sd' ')
    [ "$got" = "$listed" ] || { echo "FAIL: $command offered \"$got\", the program has \"$listed\"" >&2; failures=$((failures + 1)); }
    got=$(complete_line "vexlo $command -" | grep -v -- '^--' | paste -sd' ')
    [ "$got" = "$short" ] || { echo "FAIL: $command offered short \"$got\", the program has \"$short\"" >&2; failures=$((failures + 1)); }
    got=$(complete_line "vexlo $command --rate " | paste -sd' ')
    [ "$got" = "$rates" ] || { echo "FAIL: $command rates offered \"$got\", the program takes \"$rates\"" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "ok"
