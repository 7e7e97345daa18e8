#!/usr/bin/env bash
# How long the operator window takes to answer while the server is busy, under Wine on a virtual
# display: corvane-http.exe as a desktop program, 64 connections requesting a page for SECONDS
# (default 10), each request adding its lines to the request log, and a WM_NULL sent to the window
# every 5 ms meanwhile. Prints the answer times (target: none over 100 ms). Builds the mingw preset.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
seconds=${SECONDS_OF_LOAD:-10}

source bench/prepare.sh
bench_install wine wine64 g++-mingw-w64-x86-64-posix xvfb xauth python3
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

work=$(mktemp -d)
export WINEPREFIX="$top/build/mingw/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
fi

cp -r demo "$work/corvane"
cp build/mingw/corvane-http.exe "$work/"
mkdir -p "$work/web"
printf '<p>hello</p>\n' > "$work/web/index.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000)))
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
printf '[Defaults]\r\nBindPort=%s\r\nCorvDir=%s\\\r\nWebRoot=%s\r\n' "$port" "$(windows "$work/corvane")" \
    "$(windows "$work/web")" > "$work/http.ini"

wineserver -p
xvfb-run -a tests/support/with-wine-desktop.sh \
    wine build/mingw/bench/window_responsiveness.exe "$(windows "$work/corvane-http.exe")" "$port" "$seconds"
