#!/usr/bin/env bash
# How long the status page takes beyond the stand-in's own reply time: 200 requests of the status
# section, which asks the stand-in for the module status over the command pipe, with the stand-in
# answering after DELAY milliseconds (default 20). Prints the median and the 90th percentile of
# the page time, and the median minus the delay (target: within 10 ms).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
delay=${DELAY:-20}
requests=${REQUESTS:-200}

source bench/prepare.sh
bench_install python3 curl
bench_build_release

work=$(mktemp -d)
standin_pid=""
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp -r demo "$work/corvane"
printf 'POP3_access: bench\r\n' > "$work/corvane/MAIL/Admin/PASSWD.CV"
export CORVANE_PIPE_DIR="$work/pipes"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000)))
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
Autostart=1
WebRoot=$top/web
CorvDir=$work/corvane
INI

build/release/corvane-standin "$work/corvane" --frame-window 4242 --delay "$delay" > "$work/standin.out" 2>&1 &
standin_pid=$!
build/release/corvane-http --config "$work/http.ini" --no-log < /dev/null > "$work/server.out" 2>&1 &
server_pid=$!

url="http://127.0.0.1:$port/?action=tools&service=status"
ready=""
for _ in $(seq 100); do
    if curl -s -u Admin:bench "$url" | grep -q 'SMTP server - <font color="green">'; then
        ready=yes
        break
    fi
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "the status page never showed the stand-in's modules" >&2
    cat "$work/server.out" "$work/standin.out" >&2
    exit 1
fi

for _ in $(seq "$requests"); do
    curl -s -o /dev/null -u Admin:bench -w '%{time_total}\n' "$url"
done | sort -n | awk -v delay="$delay" '
    { t[NR] = $1 * 1000 }
    END {
        median = t[int((NR + 1) / 2)]
        printf "status page over the pipe, %d requests, stand-in reply delay %d ms\n", NR, delay
        printf "median %.2f ms, p90 %.2f ms, median beyond the reply %.2f ms (target <= 10 ms)\n",
            median, t[int(NR * 0.9)], median - delay
    }'
