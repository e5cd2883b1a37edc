#!/usr/bin/env bash
# Runs a test program as a screen reader's session has it: a private D-Bus session, the
# accessibility bus (at-spi-bus-launcher, which starts the registry), an X server
# (Xvfb) and Qt on xcb, so that Qt's AT-SPI bridge is active and sends what it would
# send to Orca. Exit status 77 (skipped) when the session's programs are not installed.
set -euo pipefail
program=$(realpath "$1")
launcher=/usr/libexec/at-spi-bus-launcher
for tool in dbus-run-session xvfb-run; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
[ -x "$launcher" ] || { echo "no $launcher (at-spi2-core): skipped"; exit 77; }

# Inside the session: the bus launcher first, the program once it has claimed its name.
inner=$(cat <<'INNER'
"$1" --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
        grep -q "boolean true" && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a "$2"
INNER
)
exec dbus-run-session -- bash -c "$inner" bash "$launcher" "$program"
