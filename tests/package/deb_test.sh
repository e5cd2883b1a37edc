#!/usr/bin/env bash
# The Debian package: built by CPack, clean for lintian, its dependencies installable here,
# installed with dpkg into a root of the test's own (with a package database of its own),
# the program, its window's library, desktop entry, icon, manual page and bash completion
# in place (the completion offering what the installed program takes), the
# installed command line mapping no toolkit and the installed window opening from its
# library (tests/app/program_test.sh), and removed again without a trace. Nothing of the
# machine's own package state is read for writing or changed, so that two runs at once
# never meet and a run can fail for no reason outside it.
# Usage: deb_test.sh BUILD_DIR WINDOW_LIBRARY (as built; the build tree has the installed
# layout)
set -euo pipefail
build=$(realpath "$1")
window_library=$(realpath --relative-to="$build" "$2")
program_test=$(dirname "$(realpath "$0")")/../app/program_test.sh
completion_test=$(dirname "$(realpath "$0")")/../scripts/bash_completion_test.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "Installing a package needs root; skipped."
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(realpath "$(ls "$work"/out/vexlo_*_amd64.deb)")

if lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:'; then
    echo "lintian reports errors" >&2
    exit 1
fi

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/vexlo "./usr/$window_library" ./usr/share/applications/vexlo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/vexlo.svg \
    ./usr/share/icons/hicolor/48x48/apps/vexlo.png ./usr/share/man/man1/vexlo.1.gz \
    ./usr/share/bash-completion/completions/vexlo ./usr/lib/systemd/user/vexlo-watch@.service \
    ./usr/share/doc/vexlo/copyright \
    ./usr/share/doc/vexlo/README.md ./usr/share/doc/vexlo/docs/command-line.md; do
    grep -q " $file\$" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in ffmpeg libqt6widgets6 qt6-qpa-plugins; do
    grep -q "$package" <<<"$depends" || { echo "Depends lacks $package: $depends" >&2; exit 1; }
done
# What apt would do with it here, reading the machine's package lists only: no lock taken.
if ! apt-get install -s -o Debug::NoLocking=1 "$deb" >"$work/simulated" 2>&1; then
    cat "$work/simulated" >&2
    echo "the package's dependencies cannot be installed here" >&2
    exit 1
fi

# The root's own database: dependencies are the machine's, so they are not looked for here.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
if ! dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless -i "$deb" \
    >"$work/installed" 2>&1; then
    cat "$work/installed" >&2
    exit 1
fi
"$root/usr/bin/vexlo" --version | grep -q "vexlo $(dpkg-deb -f "$deb" Version)"
grep -q '^Exec=vexlo %F$' "$root/usr/share/applications/vexlo.desktop"
bash "$program_test" command-line "$root/usr/bin/vexlo" >/dev/null
status=0
bash "$program_test" window "$root/usr/bin/vexlo" "$root/usr/$window_library" \
    "$build/tests/app/vexlo_close_window" >/dev/null || status=$?
# Without Xvfb (77) the window alone goes unchecked.
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit 1
zcat "$root/usr/share/man/man1/vexlo.1.gz" | grep -q '^\.SH NAME'
bash "$completion_test" "$root/usr/share/bash-completion/completions/vexlo" "$root/usr/bin/vexlo" \
    >/dev/null
dpkg --root="$root" --log=/dev/null --force-script-chrootless --purge vexlo >/dev/null
left=$(find "$root" -mindepth 1 -not -path "$root/var*" -not -type d)
if [ -n "$left" ]; then echo "purge left: $left" >&2; exit 1; fi
echo "package OK: $(basename "$deb")"
