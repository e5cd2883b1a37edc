#!/usr/bin/env bash
# The Windows packages under wine: the portable zip holds the two programs, the README and
# the documents it links to;
# the installer, run silently into a folder of the test's choosing, puts the files there,
# a Start-menu entry and an uninstall entry with the project's version; its uninstaller,
# run silently, takes all of it away again and leaves a file the user added.
# Usage: windows_package_test.sh BUILD_DIR VERSION    (WINEPREFIX names the prefix)
set -euo pipefail
build=$1
version=$2
cmake --build "$build" --target windows_packages >/dev/null

fail() { echo "$*" >&2; exit 1; }

zip="$build/Vexlo-$version-windows-x64.zip"
listing=$(unzip -Z1 "$zip")
for file in Vexlo.exe vexlo-cli.exe README.txt docs/command-line.md docs/screenshot.png; do
    grep -qx "Vexlo-$version-windows-x64/$file" <<<"$listing" || fail "missing from the zip: $file"
done

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlo'
# wine quotes an argument with a space in it, and the installer takes /D= unquoted only:
# the folder has none (the default one, under Program Files, has).
folder='C:\VexloTest\Vexlo'
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/VexloTest/Vexlo"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexlo"
rm -rf "$drive_c/VexloTest"
wine reg delete "$key" /f >/dev/null 2>&1 || true

# /D= comes last.
wine "$build/Vexlo-$version-setup.exe" /S "/D=$folder" </dev/null >/dev/null 2>&1 \
    || fail "the installer failed"
for file in Vexlo.exe vexlo-cli.exe README.txt Uninstall.exe docs/command-line.md docs/screenshot.png; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
cmp -s "$installed/Vexlo.exe" "$build/Vexlo.exe" || fail "the installed Vexlo.exe differs"
[ -f "$start_menu/Vexlo.lnk" ] || fail "no Start-menu entry"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
grep -q "DisplayVersion.*REG_SZ.*$version\$" <<<"$entry" || fail "uninstall entry: $entry"
grep -qF 'VexloTest\Vexlo\Uninstall.exe' <<<"$entry" || fail "uninstall entry: $entry"
# The installed program runs.
[ "$(wine "$installed/vexlo-cli.exe" --version </dev/null 2>/dev/null | tr -d '\r')" = \
    "vexlo-cli $version" ] || fail "the installed vexlo-cli.exe does not run"

# A file of the user's beside the programs stays, and so does its folder.
echo "mine" >"$installed/ffmpeg.exe"
# The uninstaller copies itself away and returns at once: wait for its work to end.
wine "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
for _ in $(seq 1 300); do
    [ -e "$installed/Uninstall.exe" ] || [ -e "$start_menu" ] || break
    sleep 0.2
done
for file in Vexlo.exe vexlo-cli.exe README.txt Uninstall.exe docs; do
    [ ! -e "$installed/$file" ] || fail "left behind: $file"
done
[ ! -e "$start_menu" ] || fail "the Start-menu entry is left behind"
for _ in $(seq 1 50); do
    wine reg query "$key" >/dev/null 2>&1 || break
    sleep 0.2
done
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is left behind"
[ "$(cat "$installed/ffmpeg.exe")" = "mine" ] || fail "the user's file was removed"
rm -rf "$drive_c/VexloTest"
echo "Windows packages: zip, silent install and uninstall under wine: fine."
