#!/bin/bash
# Resident memory of corvane-http under concurrent downloads of one large web-root file: the peak,
# at the load's end and 15 s after it. Usage: bench/memory_downloads.sh [size_kib] [concurrency] [requests]
# CORVANE_HTTP names another build of the server to measure (the release build otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
size_kib=${1:-1024}
concurrency=${2:-64}
requests=${3:-2000}
command -v ab >/dev/null || { echo "needs ab (apache2-utils)"; exit 1; }

server=${CORVANE_HTTP:-}
if [ -z "$server" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j8 >/dev/null
    server=build/release/corvane-http
fi

work=$(mktemp -d)
mkdir -p "$work/web"
head -c $((size_kib * 1024)) /dev/urandom > "$work/web/file.bin"
cp -r demo "$work/corvane"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$work/web
CorvDir=$work/corvane
MaxConnectionsPerClient=100000
INI
"$server" --config "$work/http.ini" --no-auth --no-log < /dev/null > "$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/file.bin")" = 200 ] && break
    sleep 0.1
done

kb() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$server_pid/status"; }
echo "before the load:   $(kb VmRSS) kB resident"
ab -q -n "$requests" -c "$concurrency" "http://127.0.0.1:$port/file.bin" |
    awk '/^Requests per second|^Failed requests|^Complete requests/'
echo "peak:              $(kb VmHWM) kB resident"
echo "after the load:    $(kb VmRSS) kB resident, $(ls "/proc/$server_pid/task" | wc -l) threads"
sleep 15
echo "15 s after:        $(kb VmRSS) kB resident, $(ls "/proc/$server_pid/task" | wc -l) threads"
