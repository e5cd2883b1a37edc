#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vexlo need,
# and only when one of them is missing: a machine that has them all is left alone; then
# the win64 ffmpeg.exe of the Windows tests (scripts/fetch-ffmpeg-win.sh), once.
set -euo pipefail

packages=(
    cmake make g++ pkg-config clang-format clang-tidy clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev googletest
    qt6-base-dev libcli11-dev nlohmann-json3-dev
    ffmpeg parallel
    xvfb xauth imagemagick librsvg2-bin dbus-daemon dbus-bin at-spi2-core
    dpkg-dev lintian man-db
    g++-mingw-w64-x86-64-posix wine wine64 nsis zip unzip
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

# npm fetches the Windows tests' ffmpeg.exe; one that came with Node.js is as good.
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Windows tests' real ffmpeg.exe, from the npm registry into a cache folder (once).
bash "$(dirname "$0")/fetch-ffmpeg-win.sh" >/dev/null
