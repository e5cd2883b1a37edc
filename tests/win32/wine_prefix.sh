#!/bin/sh
# The wine prefix the Windows tests run in: no X server (wine's null display driver), and
# one wine server kept for the whole run so that each test program starts quickly.
#   wine_prefix.sh start | stop     (WINEPREFIX names the prefix)
set -eu
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        # A new prefix: wine sets it up, and its helpers start, before the null driver is
        # chosen. Choose it, then end them all, so that every window from here on uses it.
        wineboot -i </dev/null >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
        wineserver -k || true
        timeout 60 wineserver -w || true
    fi
    # The server and wine's helper processes outlive this script: they must not hold the
    # output that the test runner waits on. Started here, with nothing of the runner's open,
    # they are running before the first test: a helper a test started would keep that test's
    # output open, and the runner waiting on it, until the server's idle time ran out. The
    # server outlasts any one test; the fixture's "stop" ends it. A server already running
    # for the prefix (one started by hand) serves as well: it refuses to start a second.
    wineserver -p1800 </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
stop)
    wineserver -k || true
    ;;
esac
