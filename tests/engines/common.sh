# Helpers shared by the engine tests (sourced, not run).

fail() { echo "FAIL: $*" >&2; exit 1; }

# The indented block that follows `<!-- recipe:NAME -->` in docs/engines.md, without its
# indentation: the tests run the text users read.
recipe() {
    awk -v name="$1" '
        $0 == "<!-- recipe:" name " -->" { on = 1; next }
        on && /^    / { sub(/^    /, ""); print; seen = 1; next }
        on && seen { exit }
    ' "$REPO/docs/engines.md"
}

# Waits until the command succeeds, trying every 0.1 s for at most LIMIT seconds; a
# program (not a function) is given 10 s a try.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit)) run=(timeout 10)
    [ "$(type -t "$1")" != function ] || run=()
    while ! "${run[@]}" "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || fail "$what: not after ${limit} s"
        sleep 0.1
    done
}

# A transport stream with h264 video and mp2 audio.
valid_ts() {
    [ "$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1")" = mpegts ] &&
        [ "$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$1" | sort -u | xargs)" = "h264 mp2" ]
}

# Six one-second clips in DIR/clips, the fourth of them (d.mp4) not a video.
make_clips() {
    mkdir -p "$1/clips"
    local name
    for name in a b c e f; do
        ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
            -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac "$1/clips/$name.mp4"
    done
    echo "this is not a video" >"$1/clips/d.mp4"
}

# Daemons started by a test, stopped by their PID when it ends however it ends.
daemon_pids=()
stop_daemons() {
    local pid i
    for ((i = ${#daemon_pids[@]} - 1; i >= 0; i--)); do
        pid=${daemon_pids[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    done
    daemon_pids=()
}
