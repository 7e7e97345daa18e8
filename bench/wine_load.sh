#!/usr/bin/env bash
# Requests per second of the Windows build under Wine beside the native build, in one run on the
# same machine: the same 1 KiB static file, `ab -n REQUESTS -c 16`, ROUNDS rounds that alternate
# between the two servers; prints each round, the medians and the ratio Wine / native.
#
# EXPLAIN=1 then shows where the difference comes from, per request: the system calls of each
# server and of the wine server (strace -c over 1000 requests), and the Win32 calls the Windows
# build makes (WINEDEBUG=+relay over 200 requests, on a third server that only this uses).
#   REQUESTS (per round, default 20000), ROUNDS (default 5), EXPLAIN (0)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
requests=${REQUESTS:-20000}
rounds=${ROUNDS:-5}
explain=${EXPLAIN:-0}
concurrency=16

source bench/prepare.sh
bench_install apache2-utils wine wine64 g++-mingw-w64-x86-64-posix python3 curl
[ "$explain" != 1 ] || bench_install strace
bench_build_release
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

# The Windows build's own prefix, as test.sh prepares it.
export WINEPREFIX="$top/build/mingw/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
fi
exe=build/mingw/corvane-http.exe
# Where the program also has a window front end, the console is asked for.
console=""
if wine "$exe" --console --version >/dev/null 2>&1; then console=--console; fi

work=$(mktemp -d)
mkdir -p "$work/web"
head -c 1024 /dev/urandom > "$work/web/1k.bin"
windows_work="Z:${work//\//\\}"

read -r native_port wine_port relay_port < <(bench_free_ports 3)

# No Corvane: only the file server is measured. The load comes from one address, 16 at a time.
ini() {
    printf '[Defaults]\r\nBindPort=%s\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nWebRoot=%s\r\nMaxConnectionsPerClient=100000\r\n' "$1" "$2"
}
ini "$native_port" "$work/web" > "$work/native.ini"
ini "$wine_port" "$windows_work\\web" > "$work/wine.ini"
ini "$relay_port" "$windows_work\\web" > "$work/relay.ini"

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The servers read a pipe that this script holds open, so their standard input never ends; they
# are stopped by their process ids.
mkfifo "$work/stdin"
exec 3<>"$work/stdin"
build/release/corvane-http --config "$work/native.ini" --no-auth --no-log < "$work/stdin" > "$work/native.log" 2>&1 &
native_pid=$!
pids+=("$native_pid")
wine "$exe" $console --config "$windows_work\\wine.ini" --no-auth --no-log < "$work/stdin" > "$work/wine.log" 2>&1 &
wine_pid=$!
pids+=("$wine_pid")

wait_for() {
    for _ in $(seq 300); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$1/1k.bin")" = 200 ] && return 0
        sleep 0.1
    done
    return 1
}
wait_for "$native_port" || { echo "the native server did not start"; cat "$work/native.log"; exit 1; }
wait_for "$wine_port" || { echo "the Windows build did not start under Wine"; cat "$work/wine.log"; exit 1; }

rate() {
    ab -q -n "$1" -c "$concurrency" "http://127.0.0.1:$2/1k.bin" 2>&1 | awk '
        /^Failed requests/ && $3 != 0 { failed = $3 }
        /^Requests per second/ { rps = $4 }
        END { if (failed) printf "%.0f(%d failed)\n", rps, failed; else printf "%.0f\n", rps }'
}
median() { printf '%s\n' "$@" | sed 's/(.*//' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm both up: caches, the listener's first threads, Wine's first socket handles.
rate 2000 "$native_port" >/dev/null
rate 2000 "$wine_port" >/dev/null

echo "1 KiB static file, ab -n $requests -c $concurrency, requests per second:"
printf '%-6s %12s %12s\n' round native "Wine"
native_rates=()
wine_rates=()
for round in $(seq "$rounds"); do
    native_rates+=("$(rate "$requests" "$native_port")")
    wine_rates+=("$(rate "$requests" "$wine_port")")
    printf '%-6s %12s %12s\n' "$round" "${native_rates[-1]}" "${wine_rates[-1]}"
done
native_median=$(median "${native_rates[@]}")
wine_median=$(median "${wine_rates[@]}")
printf '%-6s %12s %12s\n' median "$native_median" "$wine_median"
awk -v w="$wine_median" -v n="$native_median" 'BEGIN { printf "ratio Wine / native: %.3f (native is %.1f times as fast)\n", w / n, n / w }'

[ "$explain" = 1 ] || exit 0

# The wine server of this prefix: its working folder is named after the prefix's device and inode.
server_folder=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
wineserver_pid=""
for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in */"$server_folder") wineserver_pid=$pid ;; esac
done

# Prints the system calls per request of one process (and its threads) over 1000 requests.
per_request_syscalls() {
    local pid=$1 port=$2 name=$3 out="$work/strace.$3"
    strace -c -f -p "$pid" -o "$out" 2>/dev/null &
    local strace_pid=$!
    sleep 1
    ab -q -n 1000 -c "$concurrency" "http://127.0.0.1:$port/1k.bin" >/dev/null 2>&1
    sleep 0.5
    kill -INT "$strace_pid"
    wait "$strace_pid" 2>/dev/null || true
    awk -v name="$name" '
        $NF == "total" { printf "%-22s %6.1f system calls per request:", name, $4 / 1000 }
        $1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { calls[$NF] = $4 }
        END { n = 0; for (c in calls) order[++n] = c
              for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (calls[order[j]] > calls[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
              for (i = 1; i <= n && i <= 8; i++) printf " %s %.1f", order[i], calls[order[i]] / 1000
              print "" }' "$out"
}
# Processor time (user and system, in clock ticks) of a process and all its threads so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
cpu_per_request() {
    local port=$1 name=$2
    shift 2
    local before=() pid
    for pid in "$@"; do before+=("$(ticks "$pid")"); done
    ab -q -n 5000 -c "$concurrency" "http://127.0.0.1:$port/1k.bin" >/dev/null 2>&1
    local i=0 line="$name:"
    for pid in "$@"; do
        line+=$(awk -v t="$(($(ticks "$pid") - before[i]))" -v hz="$(getconf CLK_TCK)" \
            'BEGIN { printf " %.0f", t / hz * 1e6 / 5000 }')
        i=$((i + 1))
    done
    echo "$line"
}
echo
echo "processor time per request in microseconds (5000 requests, $concurrency at once):"
cpu_per_request "$native_port" "native server" "$native_pid"
if [ -n "$wineserver_pid" ]; then
    cpu_per_request "$wine_port" "Windows build, wine server" "$wine_pid" "$wineserver_pid"
else
    cpu_per_request "$wine_port" "Windows build" "$wine_pid"
fi

echo
echo "where the time goes (system calls per request, 1000 requests, $concurrency at once):"
per_request_syscalls "$native_pid" "$native_port" "native"
per_request_syscalls "$wine_pid" "$wine_port" "Windows build"
if [ -n "$wineserver_pid" ]; then
    per_request_syscalls "$wineserver_pid" "$wine_port" "wine server"
fi

echo
echo "Win32 calls per request of the Windows build (WINEDEBUG=+relay, 200 requests one at a time):"
WINEDEBUG=+relay wine "$exe" $console --config "$windows_work\\relay.ini" --no-auth --no-log \
    < "$work/stdin" > "$work/relay.log" 2> "$work/relay.trace" &
pids+=("$!")
wait_for "$relay_port" || { echo "the traced server did not start"; exit 0; }
ab -q -n 50 -c 1 "http://127.0.0.1:$relay_port/1k.bin" >/dev/null 2>&1
sleep 1
from=$(wc -l < "$work/relay.trace")
ab -q -n 200 -c 1 "http://127.0.0.1:$relay_port/1k.bin" >/dev/null 2>&1
sleep 1
tail -n +"$((from + 1))" "$work/relay.trace" | sed -nE 's/.*:Call ([A-Za-z0-9_]+\.[A-Za-z0-9_]+)\(.*/\1/p' |
    sort | uniq -c | sort -rn | awk '
        $2 ~ /^(ws2_32|KERNEL32|kernelbase|ntdll)\./ && $2 !~ /Rtl|^ntdll\.(wcs|str|mem)|Heap|QueryPerformance/ {
            printf "  %6.2f %s\n", $1 / 200, $2; if (++n == 24) exit }'
