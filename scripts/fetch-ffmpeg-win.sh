#!/usr/bin/env bash
# The win64 ffmpeg.exe the Windows tests run under wine: the npm registry's package
# @ffmpeg-installer/win32-x64 (a static build), fetched with `npm pack` into a cache folder
# only when it is not there yet. Prints the path of ffmpeg.exe.
set -euo pipefail
version=4.1.0
cache=${VEXLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vexlo}/ffmpeg-win32-x64-$version
if [ ! -s "$cache/package/ffmpeg.exe" ]; then
    mkdir -p "$cache"
    part=$(mktemp -d "$cache/.fetch-XXXXXX")
    trap 'rm -rf "$part"' EXIT
    (cd "$part" && npm pack --silent "@ffmpeg-installer/win32-x64@$version" >/dev/null)
    tar -xzf "$part"/*.tgz -C "$part" package/ffmpeg.exe
    chmod 0755 "$part/package/ffmpeg.exe"
    rm -rf "$cache/package"
    mv "$part/package" "$cache/package"
fi
echo "$cache/package/ffmpeg.exe"
