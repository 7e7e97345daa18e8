#!/bin/bash
# Resident memory of corvane-http under concurrent large downloads: the peak, at the load's end and
# 15 s after it, first for one web-root file, then for one decoded part (a base64 attachment of the
# same size), each from a server of its own. Usage: bench/memory_downloads.sh [size_kib]
# [concurrency] [requests]. CORVANE_HTTP names another build of the server to measure (the release
# build otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
size_kib=${1:-1024}
concurrency=${2:-64}
requests=${3:-2000}
source bench/prepare.sh
bench_install apache2-utils python3 curl

server=${CORVANE_HTTP:-}
if [ -z "$server" ]; then
    bench_build_release
    server=build/release/corvane-http
fi

work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/web"
head -c $((size_kib * 1024)) /dev/urandom > "$work/web/file.bin"
cp -r demo "$work/corvane"
printf '# Corvane User Information File\r\nPOP3_access: bench-admin\r\n' > "$work/corvane/MAIL/Admin/PASSWD.CV"
{
    printf 'Subject: large attachment\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n'
    printf -- '--B\r\n\r\nthe text\r\n--B\r\nContent-Type: application/octet-stream\r\n'
    printf 'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename="file.bin"\r\n\r\n'
    base64 -w 76 "$work/web/file.bin" | sed 's/$/\r/'
    printf -- '--B--\r\n'
} > "$work/corvane/MAIL/alice/0000BEEF.CNM"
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

kb() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$server_pid/status"; }

# measure TITLE PATH [SERVER OPTION...]: a fresh server, so that its peak is this load's.
measure() {
    local title=$1 path=$2
    shift 2
    local auth=()
    [[ " $* " == *" --no-auth "* ]] || auth=(-A Admin:bench-admin)
    "$server" --config "$work/http.ini" --no-log "$@" < /dev/null > "$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' -u Admin:bench-admin "http://127.0.0.1:$port$path")" = 200 ] &&
            break
        sleep 0.1
    done
    echo "$title"
    echo "before the load:   $(kb VmRSS) kB resident"
    ab -q -n "$requests" -c "$concurrency" "${auth[@]}" "http://127.0.0.1:$port$path" |
        awk '/^Requests per second|^Failed requests|^Complete requests/'
    echo "peak:              $(kb VmHWM) kB resident"
    echo "after the load:    $(kb VmRSS) kB resident, $(ls "/proc/$server_pid/task" | wc -l) threads"
    sleep 15
    echo "15 s after:        $(kb VmRSS) kB resident, $(ls "/proc/$server_pid/task" | wc -l) threads"
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

measure "web-root file of $size_kib KiB, $concurrency at once:" /file.bin --no-auth
measure "decoded part of $size_kib KiB (base64 attachment), $concurrency at once:" \
    "/?action=exec&account=alice&msgid=0000BEEF.CNM&streampart=2"
