#!/usr/bin/env bash
# Load test of the server beside nginx (one worker, and a worker per CPU) and lighttpd when it is
# installed, all serving the same web root in one run and pinned to the same CPUs, the load client
# pinned to others. Prints one table: per file size (1 KiB, 64 KiB, 1 MiB, 16 MiB, and 16 MiB at
# LARGE_CONNECTIONS) and for the administrator's start page, the mailbox owner's page and the
# reader page of 20 messages: requests per second, p99, the ratio to each nginx (pages: to our own
# 1 KiB rate), the errors, and the server's peak resident memory during that row. Then the
# stand-in's own reply rate on the command pipe, the start page one at a time (p50 and p99, so what
# the server adds to the pipe's round trip shows), the server's resident memory 15 s after the load,
# and a second opinion from ab on the small files.
#
# The client is bench/http_load_client: a connection per request, read to the close, because our
# HTTP/1.0 responses end with the connection, which wrk misreads.
#   DURATION (seconds per measurement, default 5), CONNECTIONS (64), LARGE_CONNECTIONS (512),
#   CLIENT_THREADS (4), SERVER_CPUS (the first min(6, CPUs/2)), CLIENT_CPUS (the others)
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${DURATION:-5}
connections=${CONNECTIONS:-64}
large_connections=${LARGE_CONNECTIONS:-512}
client_threads=${CLIENT_THREADS:-4}
cpus=$(nproc)
half=$((cpus / 2 > 6 ? 6 : (cpus / 2 > 0 ? cpus / 2 : 1)))
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}
server_cpu_count=$(taskset -c "$server_cpus" nproc)

missing=()
command -v nginx >/dev/null 2>&1 || missing+=(nginx-light)
command -v ab >/dev/null 2>&1 || missing+=(apache2-utils)
command -v lighttpd >/dev/null 2>&1 || missing+=(lighttpd)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" ||
        echo "could not install ${missing[*]}" >&2
fi
command -v nginx >/dev/null 2>&1 || { echo "nginx is needed" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
client=build/release/bench/http_load_client

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/web" "$work/nginx1" "$work/nginxn" "$work/lighttpd"
cp web/*.html web/*.sub "$work/web/"
declare -A file_bytes=([1k.bin]=1024 [64k.bin]=65536 [1m.bin]=1048576 [16m.bin]=16777216)
for file in "${!file_bytes[@]}"; do head -c "${file_bytes[$file]}" /dev/urandom > "$work/web/$file"; done
chmod 644 "$work/web/"*
# A working copy of the demo installation with passwords of its own, and 20 messages for the reader.
cp -r demo "$work/corvane"
for mailbox in Admin alice; do
    printf '# Corvane User Information File\r\nPOP3_access: bench-%s\r\n' "$mailbox" > "$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
messages=("$work"/corvane/MAIL/alice/*.CNM)
count=${#messages[@]}
number=1
while [ "$count" -lt 20 ]; do
    name=$(printf '%s/corvane/MAIL/alice/%08X.CNM' "$work" "$number")
    if [ ! -e "$name" ]; then
        cp "${messages[$((number % ${#messages[@]}))]}" "$name"
        count=$((count + 1))
    fi
    number=$((number + 1))
done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
our_port=$(free_port)
pages_port=$(free_port)
nginx1_port=$(free_port)
nginxn_port=$(free_port)
lighttpd_port=$(free_port)

# Every load client connects from 127.0.0.1, which the per-address limit would otherwise cut to 32.
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$our_port
BindIP=127.0.0.1
Autostart=1
WebRoot=$work/web
CorvDir=$work/corvane
MaxConnections=$((large_connections * 2))
MaxConnectionsPerClient=100000
INI
# The pages need logins, which the files instance does without (nginx asks for none either).
sed "s/^BindPort=.*/BindPort=$pages_port/" "$work/http.ini" > "$work/pages.ini"
nginx_conf() {
    cat <<CONF
worker_processes $1;
pid $2/nginx.pid;
error_log $2/error.log crit;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_timeout 0;
    sendfile on;
    server { listen 127.0.0.1:$3; root $work/web; }
}
CONF
}
nginx_conf 1 "$work/nginx1" "$nginx1_port" > "$work/nginx1/nginx.conf"
nginx_conf "$server_cpu_count" "$work/nginxn" "$nginxn_port" > "$work/nginxn/nginx.conf"
cat > "$work/lighttpd/lighttpd.conf" <<CONF
server.document-root = "$work/web"
server.bind = "127.0.0.1"
server.port = $lighttpd_port
server.max-keep-alive-requests = 0
server.max-connections = 4096
server.network-backend = "sendfile"
server.max-fds = 16384
CONF

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export CORVANE_PIPE_DIR="$work/pipes"
build/release/corvane-standin "$work/corvane" --frame-window 4242 > "$work/standin.log" 2>&1 &
pids+=($!)
taskset -c "$server_cpus" build/release/corvane-http --config "$work/http.ini" --no-auth --no-log \
    < /dev/null > "$work/server.log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
taskset -c "$server_cpus" build/release/corvane-http --config "$work/pages.ini" --no-log \
    < /dev/null > "$work/pages.log" 2>&1 &
pages_pid=$!
pids+=("$pages_pid")
for name in nginx1 nginxn; do
    taskset -c "$server_cpus" nginx -c "$work/$name/nginx.conf" -p "$work/$name" -g 'daemon off;' &
    pids+=($!)
done
lighttpd=""
if command -v lighttpd >/dev/null 2>&1; then
    taskset -c "$server_cpus" lighttpd -D -f "$work/lighttpd/lighttpd.conf" > "$work/lighttpd/log" 2>&1 &
    pids+=($!)
    lighttpd=yes
fi

wait_for() {
    for _ in $(seq 100); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$1/1k.bin")" = 200 ] && return 0
        sleep 0.1
    done
    return 1
}
wait_for "$our_port" || { echo "corvane-http did not start"; cat "$work/server.log"; exit 1; }
for _ in $(seq 100); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' -u Admin:bench-Admin "http://127.0.0.1:$pages_port/")" = 200 ] && break
    sleep 0.1
done
if ! wait_for "$nginx1_port" || ! wait_for "$nginxn_port"; then
    echo "nginx did not start"
    exit 1
fi
[ -z "$lighttpd" ] || wait_for "$lighttpd_port" || { echo "lighttpd did not start"; lighttpd=""; }
pipe="$CORVANE_PIPE_DIR/demo.corvane.test.corvane.commandPipe"
for _ in $(seq 100); do [ -S "$pipe" ] && break; sleep 0.1; done

# Prints: requests/s p99(ms) errors
measure() {
    local port=$1 path=$2 concurrency=$3
    shift 3
    taskset -c "$client_cpus" "$client" --port "$port" --path "$path" --duration "$duration" \
        --concurrency "$concurrency" --threads "$client_threads" "$@" |
        awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
             END { printf "%s %s %s\n", v["rps"], v["p99_ms"], v["errors"] }'
}
# A server's peak resident memory from here on (writing 5 to clear_refs resets VmHWM).
reset_peak() { echo 5 > "/proc/$1/clear_refs"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

echo "server CPUs $server_cpus (nginx per CPU: $server_cpu_count workers), client CPUs $client_cpus," \
    "$client_threads client threads, $duration s per measurement"
format='%-16s %9s %7s %9s %7s %6s %9s %7s %6s %9s %7s %6s %7s %8s\n'
# shellcheck disable=SC2059
printf "$format" row "ours r/s" "p99 ms" "nginx1" "p99" "ratio" "nginxN" "p99" "ratio" "lighttpd" "p99" "ratio" errors "peak MB"
static_rps=0
notes=()
rows=("1k.bin $connections" "64k.bin $connections" "1m.bin $connections" "16m.bin $connections"
    "16m.bin $large_connections")
for row in "${rows[@]}"; do
    read -r file concurrency <<< "$row"
    bytes=${file_bytes[$file]}
    reset_peak "$server_pid"
    read -r our_rps our_p99 our_errors < <(measure "$our_port" "/$file" "$concurrency" --expect-bytes "$bytes")
    peak=$(peak_mb "$server_pid")
    read -r n1_rps n1_p99 n1_errors < <(measure "$nginx1_port" "/$file" "$concurrency" --expect-bytes "$bytes")
    read -r nn_rps nn_p99 nn_errors < <(measure "$nginxn_port" "/$file" "$concurrency" --expect-bytes "$bytes")
    lt_rps=- lt_p99=- lt_ratio=- lt_errors=0
    if [ -n "$lighttpd" ]; then
        read -r lt_rps lt_p99 lt_errors < <(measure "$lighttpd_port" "/$file" "$concurrency" --expect-bytes "$bytes")
        lt_ratio=$(ratio "$our_rps" "$lt_rps")
    fi
    [ "$n1_errors$nn_errors$lt_errors" = 000 ] ||
        notes+=("${file%.bin} x$concurrency: errors nginx1 $n1_errors, nginxN $nn_errors, lighttpd $lt_errors")
    [ "$file" = 1k.bin ] && static_rps=$our_rps
    # shellcheck disable=SC2059
    printf "$format" "${file%.bin} x$concurrency" "$our_rps" "$our_p99" "$n1_rps" "$n1_p99" "$(ratio "$our_rps" "$n1_rps")" \
        "$nn_rps" "$nn_p99" "$(ratio "$our_rps" "$nn_rps")" "$lt_rps" "$lt_p99" "$lt_ratio" "$our_errors" "$peak"
done
pages=("start-page Admin bench-Admin /" "owner-page alice bench-alice /?action=mailbox"
    "reader-page alice bench-alice /?action=mailbox&service=readmail")
for page in "${pages[@]}"; do
    read -r name user password path <<< "$page"
    reset_peak "$pages_pid"
    read -r rps p99 errors < <(measure "$pages_port" "$path" "$connections" --user "$user" --password "$password")
    # shellcheck disable=SC2059
    printf "$format" "$name x$connections" "$rps" "$p99" - - - - - - - - "$(ratio "$rps" "$static_rps")" "$errors" "$(peak_mb "$pages_pid")"
done
echo "(pages: the ratio in the lighttpd column is to our own 1 KiB rate)"
for note in "${notes[@]}"; do echo "$note"; done

# One connection on the command pipe, as the server keeps, asking for the module status (504).
python3 - "$pipe" "$duration" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
s.connect(sys.argv[1])
end = time.monotonic() + float(sys.argv[2])
n = 0
while time.monotonic() < end:
    n += 1
    s.send(b"%d|504" % n)
    s.recv(65536)
print(f"stand-in's own reply rate on the command pipe (504, one connection): {n / float(sys.argv[2]):.0f} replies/s"
      f" ({float(sys.argv[2]) * 1000 / n:.3f} ms a round trip)")
PY
# One page at a time, the start page's time is the server's own work plus one round trip on the pipe.
taskset -c "$client_cpus" "$client" --port "$pages_port" --path / --duration "$duration" --concurrency 1 \
    --threads 1 --user Admin --password bench-Admin |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
         END { printf "start page one at a time: p50 %s ms, p99 %s ms (round trip included)\n", v["p50_ms"], v["p99_ms"] }'

sleep 15
awk '/^VmRSS/ { printf "corvane-http resident memory 15 s after the load: %.1f MB\n", $2 / 1024 }' "/proc/$server_pid/status"

echo
echo "second opinion, 4 ab processes at $((connections / 4)) connections each (HTTP/1.0, read to the close):"
# Prints: requests/s (the sum), p99(ms) (the highest), failed (the sum)
measure_ab() {
    for _ in 1 2 3 4; do
        taskset -c "$client_cpus" ab -q -n "$1" -c "$((connections / 4))" "$2" 2>&1 &
    done | awk '
        /^Requests per second/ { rps += $4 }
        /^Failed requests/ { failed += $3 }
        /^ +99%/ { if ($2 > p99) p99 = $2 }
        END { printf "%.0f %s %d\n", rps, p99, failed }'
}
printf '%-8s %-12s %10s %7s %7s\n' file server "r/s" "p99 ms" failed
for file in 1k.bin 64k.bin; do
    for server in "corvane-http $our_port" "nginx1 $nginx1_port" "nginxN $nginxn_port"; do
        read -r name port <<< "$server"
        read -r rps p99 failed < <(measure_ab 25000 "http://127.0.0.1:$port/$file")
        printf '%-8s %-12s %10s %7s %7s\n' "$file" "$name" "$rps" "$p99" "$failed"
    done
done
