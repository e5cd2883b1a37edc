#!/usr/bin/env bash
# Converts a short lavfi clip through the dialog under Xvfb and saves the window as
# docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=5 \
    -f lavfi -i sine=duration=5 -c:v mpeg4 -c:a aac "$work/clip.mp4"
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/vexlo_screenshot docs/screenshot.png "$work"
echo "docs/screenshot.png"
