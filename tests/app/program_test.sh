#!/usr/bin/env bash
# `vexlo` as a program, one part per test:
#   command-line    the command line maps nothing of the window's toolkit: the program links
#                   none, and the loader maps none in the whole life of --version, --help, a
#                   refusal, a real conversion, or the window asked for without a display;
#   window          with no argument, a file, or several (a queue), it opens its window under
#                   Xvfb, mapping Qt and the window's library from beside the program (the
#                   same watch that sees none above), and ends with status 0 once the window
#                   is closed as a window manager closes it;
#   library-place   the window's library is taken from one place relative to the program's
#                   own file, never beside a link to it, the current folder or the PATH; it
#                   is handed the arguments as they are and its status comes back; one that
#                   other users may change, or that is missing or no library, is refused
#                   with a message and nothing of it runs.
# Usage: program_test.sh command-line PROGRAM
#        program_test.sh window PROGRAM WINDOW_LIBRARY CLOSER
#        program_test.sh library-place PROGRAM WINDOW_LIBRARY PLANTED_LIBRARY
set -euo pipefail
part=$1
program=$(realpath "$2")
if [ "$part" = window ] && [ "${VEXLO_TEST_IN_XVFB:-}" != 1 ]; then
    command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
    VEXLO_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
files=()
for file in "${@:3}"; do files+=("$(realpath "$file")"); done
version=$("$program" --version | sed 's/^vexlo //')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# watched NAME COMMAND...: runs COMMAND in the background with the loader writing down each
# library it maps, one file per process ($work/ld-NAME.PID), so that a converter the
# program starts has its own; sets `pid`.
watched() {
    local name=$1
    shift
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-$name" "$@" >"$work/out-$name" 2>&1 &
    pid=$!
}
# maps NAME PID: what the loader mapped into that process in its whole life, from the
# program's start to its exit.
maps() {
    local log="$work/ld-$1.$2"
    grep -qF "transferring control: $program" "$log" || fail "$1: no record of the program"
    grep -q 'calling fini: .*libc\.so' "$log" || fail "$1: no record of the program's end"
    grep -o 'file=[^ ]*' "$log" | sort -u
}
# ends NAME PID STATUS: the process ends with that status.
ends() {
    local status=0
    wait "$2" || status=$?
    [ "$status" -eq "$3" ] || fail "$1: status $status, not $3: $(cat "$work/out-$1")"
}

command_line() {
    if ldd "$program" | grep -i 'libQt'; then fail "the program links the toolkit"; fi
    ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
        -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac -y clip.mp4
    local name status args mapped
    # NAME STATUS ARGS...: each a whole life of the program.
    while read -r name status args; do
        # shellcheck disable=SC2086 # the arguments are words
        watched "$name" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
            "$program" $args
        # env execs the program: the same process.
        ends "$name" "$pid" "$status"
        mapped=$(maps "$name" "$pid")
        if grep -i 'libqt\|vexlo-window' <<<"$mapped"; then fail "$name: the toolkit was loaded"; fi
    done <<'CASES'
version 0 --version
help 0 --help
convert 0 convert clip.mp4 clip.ts
batch 0 convert --out-dir out --rate 2500 clip.mp4
refused 1 convert missing.mp4 missing.ts
usage 2 convert
no-display 1 clip.mp4
CASES
    grep -q "^vexlo $version\$" out-version || fail "--version said: $(cat out-version)"
    if [ ! -s clip.ts ] || [ ! -s out/clip.ts ]; then fail "the conversions wrote nothing"; fi
    grep -q 'no display to open the window on' out-no-display ||
        fail "without a display: $(cat out-no-display)"
}

window() {
    local library=$1 closer=$2
    : >clip.avi
    : >a.mp4
    : >b.mp4
    local name args title mapped
    while read -r name args; do
        # shellcheck disable=SC2086
        watched "$name" env QT_QPA_PLATFORM=xcb "$program" $args
        title=$("$closer" "$pid" 60) || fail "$name: no window"
        [ "$title" = "Vexlo $version" ] || fail "$name: a window titled '$title'"
        ends "$name" "$pid" 0
        mapped=$(maps "$name" "$pid")
        grep -q 'libQt6Widgets' <<<"$mapped" || fail "$name: no Qt Widgets mapped"
        grep -qxF "file=$library" <<<"$mapped" ||
            fail "$name: the window's library was not loaded from $library"
    done <<'CASES'
empty
one clip.avi
queue a.mp4 b.mp4
CASES
}

library_place() {
    local planted=$2 relative
    # The library's place from the program's folder, as built and installed.
    relative=$(realpath --relative-to="$(dirname "$program")" "$1")
    # A program installed in a folder of the test's own, a library beside it as installed.
    mkdir -p inst/bin run elsewhere/bin
    cp "$program" inst/bin/vexlo
    install -D -m 644 "$planted" "inst/bin/$relative"
    local library folder
    library=$(realpath "inst/bin/$relative")
    folder=$(dirname "$library")
    # Where a search would look: beside a link to the program, and from the current folder.
    ln -s "$work/inst/bin/vexlo" elsewhere/bin/vexlo
    for decoy in "elsewhere/bin/$relative" "run/$relative"; do
        mkdir -p "$(dirname "$decoy")"
        echo "not this one" >"$decoy"
    done
    local odd=$'a b\xff.avi'
    : >"run/$odd"

    # run NAME STATUS PROGRAM: started in run/ as a file manager would, on one file.
    run() {
        rm -f run/planted-loaded run/planted-ran
        local status=0
        (cd run && QT_QPA_PLATFORM=offscreen PATH="$work/elsewhere/bin:/usr/bin:/bin" \
            "$3" "$odd" >"$work/out-$1" 2>&1) || status=$?
        [ "$status" -eq "$2" ] || fail "$1: status $status, not $2: $(cat "$work/out-$1")"
    }
    refused() {  # refused NAME WORDS: said so, and nothing of the library ran
        grep -q "$2" "out-$1" || fail "$1: said $(cat "out-$1")"
        [ ! -e run/planted-loaded ] || fail "$1: the library was loaded"
    }

    run installed 42 "$work/inst/bin/vexlo"
    [ "$(cat run/planted-ran)" = "$odd" ] || fail "the arguments came as $(cat run/planted-ran)"
    run through-a-link 42 "$work/elsewhere/bin/vexlo"
    run through-the-path 42 vexlo

    chmod g+w "$library"
    run group-writable 1 "$work/inst/bin/vexlo"
    refused group-writable "not loaded, other users may change it"
    chmod g-w "$library"
    chmod o+w "$folder"
    run folder-open-to-others 1 "$work/inst/bin/vexlo"
    refused folder-open-to-others "other users may change it"
    chmod +t "$folder"  # its sticky bit keeps each entry to its owner
    run sticky-folder 42 "$work/inst/bin/vexlo"
    chmod o-w,-t "$folder"
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534 "$library"
        run another-owner 1 "$work/inst/bin/vexlo"
        refused another-owner "other users may change it"
        chown 0 "$library"
    fi
    mv "$library" "$folder/away.so"
    run missing 1 "$work/inst/bin/vexlo"
    refused missing "the window's library is missing: $library"
    echo "not a library" >"$library"
    run not-a-library 1 "$work/inst/bin/vexlo"
    refused not-a-library "the window's library cannot be loaded"
    grep -q "To convert without a window: vexlo convert" out-not-a-library ||
        fail "no way on: $(cat out-not-a-library)"
}

case $part in
    command-line) command_line ;;
    window) window "${files[@]}" ;;
    library-place) library_place "${files[@]}" ;;
    *) fail "no part $part" ;;
esac
echo "$part OK"
