#!/usr/bin/env bash
# Starts the window; without a display, says how to run it instead of failing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Vexlo is built at build/vexlo, but there is no display to show its window on."
    echo "Run it from a desktop session, or under a virtual display:  xvfb-run build/vexlo"
    echo "Or convert without a window:  build/vexlo convert SOURCE.mp4 DESTINATION.ts"
    exit 0
fi
exec build/vexlo
