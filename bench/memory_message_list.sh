#!/bin/bash
# Peak resident memory of corvane-http while 8 message lists of one mailbox are read at once, with
# the demo's messages alone and with a 100 MB message beside them (a base64 attachment), each from
# a fresh server, ROUNDS times; prints every round, the medians and their ratio. Usage:
# bench/memory_message_list.sh [size_mib] [concurrency] [batches]: the large message's size (100),
# the lists read at once (8) and how many times they are (5) per server. CORVANE_HTTP names
# another build of the server to measure (the release build otherwise); ROUNDS (5).
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-100}
concurrency=${2:-8}
batches=${3:-5}
rounds=${ROUNDS:-5}

server=${CORVANE_HTTP:-}
if [ -z "$server" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j8 --target corvane-http >/dev/null
    server=build/release/corvane-http
fi

work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r demo "$work/corvane"
printf '# Corvane User Information File\r\nPOP3_access: bench-admin\r\n' > "$work/corvane/MAIL/Admin/PASSWD.CV"
# Three quarters of the size in random bytes make the size in base64 lines.
{
    printf 'From: sender@example.test\r\nSubject: large attachment\r\n'
    printf 'Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nthe text\r\n--B\r\n'
    printf 'Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n'
    printf 'Content-Disposition: attachment; filename="large.bin"\r\n\r\n'
    head -c $((size_mib * 1024 * 1024 * 3 / 4)) /dev/urandom | base64 -w 76 | sed 's/$/\r/'
    printf -- '--B--\r\n'
} > "$work/large.CNM"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$(pwd)/web
CorvDir=$work/corvane
MaxConnectionsPerClient=1000
INI

list="http://127.0.0.1:$port/?action=mailbox&account=alice&service=messages"
kb() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$server_pid/status"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure: the peak of a fresh server over the batches of concurrent lists, in kB, and the
# milliseconds the batches took.
measure() {
    "$server" --config "$work/http.ini" --no-log < /dev/null > "$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' -u Admin:bench-admin "$list")" = 200 ] && break
        sleep 0.1
    done
    local start=$(date +%s%N)
    for _ in $(seq "$batches"); do
        seq "$concurrency" | xargs -P "$concurrency" -I{} \
            curl -s -o /dev/null -u Admin:bench-admin -w '%{http_code}\n' "$list" | grep -v '^200$' >&2 &&
            echo "a list was not answered with 200" >&2
    done
    echo "$(kb VmHWM) $((($(date +%s%N) - start) / 1000000))"
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

echo "peak resident memory (VmHWM) of $server, $concurrency message lists at once, $batches times a server"
without=()
with=()
for round in $(seq "$rounds"); do
    rm -f "$work/corvane/MAIL/alice/0000BEEF.CNM"
    read -r peak ms < <(measure)
    without+=("$peak")
    cp "$work/large.CNM" "$work/corvane/MAIL/alice/0000BEEF.CNM"
    read -r peak_with ms_with < <(measure)
    with+=("$peak_with")
    echo "round $round: without the large message $peak kB ($ms ms for the lists)," \
        "with it $peak_with kB ($ms_with ms)"
done
m_without=$(printf '%s\n' "${without[@]}" | median)
m_with=$(printf '%s\n' "${with[@]}" | median)
echo "medians: without ${m_without} kB, with a $size_mib MB message ${m_with} kB," \
    "ratio $(awk -v a="$m_with" -v b="$m_without" 'BEGIN { printf "%.2f", a / b }')"
