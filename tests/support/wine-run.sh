#!/bin/sh
# Runs a cross-built Windows program under Wine, in a prefix of its own inside the build folder
# (the nearest folder above the program that holds CMakeCache.txt), unless CORVANE_WINEPREFIX names one.
set -e
program=$1
if [ -z "${CORVANE_WINEPREFIX:-}" ]; then
    dir=$(cd "$(dirname "$program")" && pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" != / ] || dir=$(cd "$(dirname "$program")" && pwd)
    CORVANE_WINEPREFIX=$dir/wineprefix
fi
export WINEPREFIX="$CORVANE_WINEPREFIX"
export WINEDEBUG=-all
# No Mono or Gecko installer may wait for a click.
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
    ) 9>"$WINEPREFIX.lock"
fi
# Test discovery runs each program once before any test, so a Wine process that dies at start on a
# busy machine would lose the whole program's tests: listing gets two more tries.
case " $* " in
*" --gtest_list_tests "*)
    for try in 1 2 3; do
        if out=$(wine "$@"); then
            printf '%s\n' "$out"
            exit 0
        fi
        sleep 1
    done
    exit 1
    ;;
esac
exec wine "$@"
