#!/bin/sh
# Runs a service test program under Wine in a prefix of its own, wineprefix-service beside the
# build's shared prefix, with a Wine server that lives only as long as the program, so the service
# it installs is seen by no other test. Wine keeps its event log as the "eventlog" debug channel:
# the first process of the server starts services.exe, whose services inherit its debug channels
# and its error output, which goes to a file that the program finds through CORVANE_EVENT_LOG.
# The "advapi" channel's note on each entry gives its type and number. CORVANE_TEST_PREFIX names
# the prefix beside the build's shared one (wineprefix-service unless given).
set -u
here=$(cd "$(dirname "$0")" && pwd)
case " $* " in
*" --gtest_list_tests "*) exec "$here/../../support/wine-run.sh" "$@" ;;
esac
dir=$(cd "$(dirname "$1")" && pwd)
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
[ "$dir" != / ] || dir=$(cd "$(dirname "$1")" && pwd)
export WINEPREFIX="$dir/${CORVANE_TEST_PREFIX:-wineprefix-service}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
# A server left by an interrupted run would keep its services and their event log elsewhere.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null' EXIT
events="$WINEPREFIX/drive_c/corvane-events.log"
: >"$events"
wineserver -p
WINEDEBUG=-all,+eventlog,fixme+advapi wine cmd.exe /c exit </dev/null >/dev/null 2>"$events"
CORVANE_EVENT_LOG='C:\corvane-events.log' wine "$@"
status=$?
exit $status
