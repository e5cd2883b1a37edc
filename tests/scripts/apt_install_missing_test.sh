#!/usr/bin/env bash
# scripts/apt-install-missing.sh against stand-ins for dpkg-query, apt-get and sudo: a
# machine that has every package is left alone; otherwise the lists are updated once and
# only the missing packages installed.
set -euo pipefail
helper="$(cd "$(dirname "$0")/../.." && pwd)/scripts/apt-install-missing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for name; do :; done
case " $INSTALLED " in *" $name "*) printf 'install ok installed' ;; *) exit 1 ;; esac
STANDIN
printf '#!/bin/sh\necho "$*" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"

fail() { echo "FAIL: $*" >&2; exit 1; }

INSTALLED="a b c" bash "$helper" a b c >"$work/out"
[ ! -e "$work/apt.log" ] || fail "apt-get ran with every package installed: $(cat "$work/apt.log")"
[ ! -s "$work/out" ] || fail "said something with nothing to do: $(cat "$work/out")"

INSTALLED="b" bash "$helper" a b c >"$work/out"
expected=$'update\ninstall -y --no-install-recommends a c'
[ "$(cat "$work/apt.log")" = "$expected" ] || fail "apt-get was run as: $(cat "$work/apt.log")"
grep -qx 'Installing: a c' "$work/out" || fail "did not say what it installs: $(cat "$work/out")"
echo "ok"
