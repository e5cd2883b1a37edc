#!/bin/sh
# The wine prefix the Windows tests run in: no X server (wine's null display driver), and
# one wine server kept for the whole run so that each test program starts quickly.
#   wine_prefix.sh start | stop     (WINEPREFIX names the prefix)
set -eu
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    # The server and wine's helper processes outlive this script: they must not hold the
    # output that the test runner waits on.
    wineserver -p60 </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k || true
    ;;
esac
