#!/usr/bin/env bash
# Converts a short lavfi clip through the dialog under Xvfb and saves the window as
# docs/screenshot.png; then a queue of three spots, taken with the second under way, as
# docs/screenshot-queue.png.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=5 \
    -f lavfi -i sine=duration=5 -c:v mpeg4 -c:a aac "$work/clip.mp4"
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/qt/vexlo_screenshot docs/screenshot.png "$work"
for n in 1 2 3; do
    ffmpeg -v error -y -f lavfi -i testsrc=size=640x360:rate=25:duration=20 \
        -f lavfi -i sine=duration=20 -c:v mpeg4 -c:a aac "$work/spot-$n.mp4"
done
xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/qt/vexlo_screenshot docs/screenshot-queue.png \
    "$work" queue
echo "docs/screenshot.png docs/screenshot-queue.png"
