#!/usr/bin/env bash
# Installs the Debian packages Vexlo needs, and only those missing: a machine that has them
# all is left alone.
#   install-deps.sh program   what building and running the Linux program takes (`make run`)
#   install-deps.sh           that, and what the tests take besides: the Windows tool chain
#                             and wine, the checkers, the virtual display and the
#                             accessibility bus, and once the win64 ffmpeg.exe of the
#                             Windows tests (scripts/fetch-ffmpeg-win.sh)
set -euo pipefail

# The default build makes the program, its icons and manual page, and its tests and
# benchmarks (which `make test` then runs).
program=(
    cmake make g++ pkg-config qt6-base-dev libcli11-dev nlohmann-json3-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev googletest
    imagemagick librsvg2-bin ffmpeg
)
tests=(
    clang-format clang-tidy clang libclang-rt-14-dev ccache
    parallel xvfb xauth dbus-daemon dbus-bin at-spi2-core
    dpkg-dev lintian man-db systemd
    g++-mingw-w64-x86-64-posix wine wine64 nsis zip unzip
)

if [ "${1:-}" = program ]; then
    bash "$(dirname "$0")/apt-install-missing.sh" "${program[@]}"
    exit 0
fi

# npm fetches the Windows tests' ffmpeg.exe; one that came with Node.js is as good.
command -v npm >/dev/null || tests+=(npm)

bash "$(dirname "$0")/apt-install-missing.sh" "${program[@]}" "${tests[@]}"

# The Windows tests' real ffmpeg.exe, from the npm registry into a cache folder (once).
bash "$(dirname "$0")/fetch-ffmpeg-win.sh" >/dev/null
