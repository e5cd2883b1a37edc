#!/usr/bin/env bash
# The Debian package: built by CPack, clean for lintian, installed with apt-get as a user
# would, the program, its window's desktop entry, icon and manual page in place, and
# removed again without a trace.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "Installing a package needs root; skipped."
    exit 77
fi

rm -f "$build"/vexlo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(realpath "$(ls "$build"/vexlo_*_amd64.deb)")

if lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:'; then
    echo "lintian reports errors" >&2
    exit 1
fi

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/vexlo ./usr/share/applications/vexlo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/vexlo.svg \
    ./usr/share/icons/hicolor/48x48/apps/vexlo.png ./usr/share/man/man1/vexlo.1.gz \
    ./usr/share/doc/vexlo/copyright; do
    grep -q " $file\$" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in ffmpeg libqt6widgets6 qt6-qpa-plugins; do
    grep -q "$package" <<<"$depends" || { echo "Depends lacks $package: $depends" >&2; exit 1; }
done

# A package already installed from an earlier run would hide a failing install.
if dpkg-query -W vexlo >/dev/null 2>&1; then apt-get purge -y vexlo >/dev/null; fi
trap 'apt-get purge -y vexlo >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >/dev/null
/usr/bin/vexlo --version | grep -q "vexlo $(dpkg-deb -f "$deb" Version)"
grep -q '^Exec=vexlo %f$' /usr/share/applications/vexlo.desktop
man -w vexlo >/dev/null 2>&1 || test -f /usr/share/man/man1/vexlo.1.gz
zcat /usr/share/man/man1/vexlo.1.gz | grep -q '^\.SH NAME'

apt-get purge -y vexlo >/dev/null
trap - EXIT
if [ -e /usr/bin/vexlo ]; then echo "purge left /usr/bin/vexlo" >&2; exit 1; fi
echo "package OK: $(basename "$deb")"
