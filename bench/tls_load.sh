#!/usr/bin/env bash
# Requests per second over HTTPS beside plain HTTP, for the server and for nginx (a worker per
# CPU) with the same self-signed certificate (ECDSA P-256, made here with the openssl tool) and
# the same web root, both pinned to the same CPUs and the client to others. Each request is a new
# connection, as HTTP/1.0 has it: with a full handshake (the client never offers a session
# again), and in the modes tls1.3-resume and tls1.2-resume offering the newest session the
# server gave (a ticket or a session id), as a browser does; the share of the handshakes the
# server resumed is shown beside them, and the ratio of each resumed rate to the full one.
#
# The client is build/release/bench/http_load_client --tls, one process per client CPU (the TLS
# library's locks would make threads of one process wait for each other), checking the
# certificate against the one made here and its address, offering X25519 then P-256 as browsers
# do (TLS_GROUPS=P-384 offers what this machine's OpenSSL configuration puts first, for instance).
# Each cell is measured RUNS times, the cells of a run one after the other, so that the ratios
# within one run share the machine's load. For each cell it prints the medians of: requests per
# second, p50 and p99, the CPU time per request of the server (all its processes) and of the
# client, and how busy they kept their CPUs: a share near 100% says which side bounds the figure
# (on a shared machine other work takes its part of the same CPUs, and a share stays lower). Then
# the ratios measured within each run (TLS to plain, ours to nginx), as medians and per run, and
# what one CPU's signatures, verifications and X25519 allow per second, as a ceiling.
#   DURATION (seconds per cell, default 5), RUNS (3), CONNECTIONS (64), TLS_GROUPS (X25519:P-256),
#   MODES (plain tls1.3 tls1.2 tls1.3-resume tls1.2-resume),
#   SERVER_CPUS (the first min(6, CPUs/2)), CLIENT_CPUS (the others)
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${DURATION:-5}
runs=${RUNS:-3}
connections=${CONNECTIONS:-64}
groups=${TLS_GROUPS:-X25519:P-256}
modes=${MODES:-plain tls1.3 tls1.2 tls1.3-resume tls1.2-resume}
cpus=$(nproc)
half=$((cpus / 2 > 6 ? 6 : (cpus / 2 > 0 ? cpus / 2 : 1)))
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}
server_cpu_count=$(taskset -c "$server_cpus" nproc)
client_cpu_count=$(taskset -c "$client_cpus" nproc)
ticks=$(getconf CLK_TCK)
source bench/prepare.sh
bench_install nginx-light openssl python3 curl procps
bench_build_release
client=build/release/bench/http_load_client

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/web" "$work/nginx"
declare -A file_bytes=([1k.bin]=1024 [64k.bin]=65536)
for file in "${!file_bytes[@]}"; do head -c "${file_bytes[$file]}" /dev/urandom > "$work/web/$file"; done
echo '<html>bench</html>' > "$work/web/index.html"
chmod 644 "$work/web/"*
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/server.key" -out "$work/server.crt" 2>/dev/null

read -r our_port our_tls_port nginx_port nginx_tls_port < <(bench_free_ports 4)

# Every client connects from 127.0.0.1, which the per-address limit would otherwise cut to 32.
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$our_port
BindIP=127.0.0.1
Autostart=1
WebRoot=$work/web
CorvDir=$work/nothing
MaxConnections=4096
MaxConnectionsPerClient=100000
TLSPort=$our_tls_port
TLSCertificate=server.crt
TLSKey=server.key
INI
# nginx's defaults for sessions: tickets (two after a TLS 1.3 handshake, one after TLS 1.2) with a
# key of its own made at the start, no session cache.
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $server_cpu_count;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log crit;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_timeout 0;
    sendfile on;
    ssl_protocols TLSv1.2 TLSv1.3;
    server { listen 127.0.0.1:$nginx_port; root $work/web; }
    server {
        listen 127.0.0.1:$nginx_tls_port ssl;
        ssl_certificate $work/server.crt;
        ssl_certificate_key $work/server.key;
        root $work/web;
    }
}
CONF

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

taskset -c "$server_cpus" build/release/corvane-http --config "$work/http.ini" --no-auth --no-log \
    < /dev/null > "$work/server.log" 2>&1 &
our_pid=$!
pids+=("$our_pid")
taskset -c "$server_cpus" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' &
nginx_pid=$!
pids+=("$nginx_pid")
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$our_port/" &&
        curl -s --cacert "$work/server.crt" -o /dev/null "https://127.0.0.1:$our_tls_port/" &&
        curl -s --cacert "$work/server.crt" -o /dev/null "https://127.0.0.1:$nginx_tls_port/" && break
    sleep 0.1
done
curl -s --cacert "$work/server.crt" -o /dev/null "https://127.0.0.1:$our_tls_port/" ||
    { echo "the server's HTTPS did not start" >&2; cat "$work/server.log" >&2; exit 1; }
nginx_workers=$(pgrep -P "$nginx_pid" | tr '\n' ' ')

# CPU seconds so far of the given processes.
cpu_seconds() {
    local pid total=0
    for pid in "$@"; do total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat"))); done
    awk -v t="$total" -v hz="$ticks" 'BEGIN { printf "%.2f", t / hz }'
}

# One cell: appends "file server mode run rps p50 p99 errors server_us client_us server_busy client_busy
# resumed_percent".
measure() {
    local file=$1 server=$2 mode=$3 run=$4 port server_pids tls_args=() before after out
    case "$server/$mode" in
        ours/plain) port=$our_port ;;
        ours/*) port=$our_tls_port ;;
        nginx/plain) port=$nginx_port ;;
        nginx/*) port=$nginx_tls_port ;;
    esac
    if [ "$server" = ours ]; then server_pids=$our_pid; else server_pids="$nginx_pid $nginx_workers"; fi
    local resume=""
    case $mode in
        tls1.3*) tls_args=(--tls --ca "$work/server.crt" --groups "$groups") ;;
        tls1.2*) tls_args=(--tls12 --ca "$work/server.crt" --groups "$groups") ;;
    esac
    [[ $mode != *-resume ]] || resume=yes
    # shellcheck disable=SC2086
    before=$(cpu_seconds $server_pids)
    out=$(taskset -c "$client_cpus" "$client" --port "$port" --path "/$file" --duration "$duration" \
        --concurrency "$connections" --threads 1 --processes "$client_cpu_count" \
        --expect-bytes "${file_bytes[$file]}" "${tls_args[@]}" ${resume:+--resume})
    # shellcheck disable=SC2086
    after=$(cpu_seconds $server_pids)
    awk -v cell="$file $server $mode $run" -v used="$(awk -v a="$before" -v b="$after" 'BEGIN { print b - a }')" \
        -v scpus="$server_cpu_count" -v ccpus="$client_cpu_count" '
        { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
        END {
            n = v["requests"] > 0 ? v["requests"] : 1
            printf "%s %s %s %s %s %.0f %.0f %.0f %.0f %.0f\n", cell, v["rps"], v["p50_ms"], v["p99_ms"], v["errors"],
                used * 1e6 / n, v["cpu_s"] * 1e6 / n, 100 * used / (v["seconds"] * scpus),
                100 * v["cpu_s"] / (v["seconds"] * ccpus), 100 * v["resumed"] / n
        }' <<<"$out" >> "$work/results"
}

# What one CPU signs, verifies and agrees per second: the handshake's public-key work.
speed=$(taskset -c "${client_cpus%%[-,]*}" openssl speed -seconds 2 ecdsap256 ecdhx25519 2>/dev/null)
negotiated=$(echo | openssl s_client -connect "127.0.0.1:$our_tls_port" -CAfile "$work/server.crt" \
    -groups "$groups" -brief 2>&1 | awk -F': ' '/^Protocol version|^Ciphersuite|^Server Temp Key|^Verification/ { printf "%s%s", sep, $2; sep = ", " }')

printf '%s CPUs for the servers (%s), %s for the client (%s, a process each), %s connections, %s s a cell, %s runs\n' \
    "$server_cpu_count" "$server_cpus" "$client_cpu_count" "$client_cpus" "$connections" "$duration" "$runs"
echo "the server's TLS 1.3 with the client's groups ($groups): $negotiated"
: > "$work/results"
for run in $(seq "$runs"); do
    for file in 1k.bin 64k.bin; do
        for server in ours nginx; do
            for mode in $modes; do measure "$file" "$server" "$mode" "$run"; done
        done
    done
    echo "run $run of $runs done"
done

python3 - "$work/results" "$server_cpu_count" "$client_cpu_count" "$speed" <<'PY'
import collections, statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
server_cpus, client_cpus = int(sys.argv[2]), int(sys.argv[3])
cells = collections.defaultdict(list)
for file, server, mode, run, *values in rows:
    cells[file, server, mode].append([float(v) for v in values])
by_run = {(r[0], r[1], r[2], r[3]): float(r[4]) for r in rows}
runs = sorted({r[3] for r in rows}, key=int)

def median(values):
    return statistics.median(values)

label = {"ours": "corvane-http", "nginx": f"nginx x{server_cpus}"}
print()
print(f"{'file':8} {'server':14} {'mode':13} {'req/s':>8} {'p50 ms':>8} {'p99 ms':>8} {'errors':>7} "
      f"{'server us/req':>14} {'client us/req':>14} {'server busy':>12} {'client busy':>12} {'resumed':>8}")
for (file, server, mode), values in cells.items():
    m = [median(column) for column in zip(*values)]
    print(f"{file:8} {label[server]:14} {mode:13} {m[0]:8.0f} {m[1]:8.2f} {m[2]:8.2f} {sum(v[3] for v in values):7.0f} "
          f"{m[4]:14.0f} {m[5]:14.0f} {m[6]:11.0f}% {m[7]:11.0f}% {m[8]:7.0f}%")

print()
print("ratios within a run: median (each run)")

def ratios(title, mine, theirs):
    each = [by_run[mine + (r,)] / by_run[theirs + (r,)] for r in runs
            if by_run.get(theirs + (r,)) and mine + (r,) in by_run]
    if each:
        print(f"  {title}: {median(each):.2f} ({' '.join(f'{x:.2f}' for x in each)})")

for file in ("1k.bin", "64k.bin"):
    for server in ("ours", "nginx"):
        for mode in ("tls1.3", "tls1.2"):
            ratios(f"{file:8} {label[server]:14} {mode} to plain", (file, server, mode), (file, server, "plain"))
            ratios(f"{file:8} {label[server]:14} {mode} resumed to full", (file, server, mode + "-resume"),
                   (file, server, mode))
    for mode in ("plain", "tls1.3", "tls1.2", "tls1.3-resume", "tls1.2-resume"):
        ratios(f"{file:8} corvane-http to nginx, {mode}", (file, "ours", mode), (file, "nginx", mode))

sign = verify = agree = None
for line in sys.argv[4].splitlines():
    words = line.split()
    if "ecdsa" in line and "nistp256" in line:
        sign, verify = float(words[-2]), float(words[-1])
    elif "X25519" in line:
        agree = float(words[-1])
if sign and verify and agree:
    # A handshake: the server signs once and makes a key and a secret; the client verifies once and
    # does the same two.
    server_each = 1 / (1 / sign + 2 / agree)
    client_each = 1 / (1 / verify + 2 / agree)
    print()
    print(f"one CPU (openssl speed): {sign:.0f} P-256 signatures/s, {verify:.0f} verifications/s, {agree:.0f} X25519/s;")
    print(f"  public-key work alone allows the server {server_each:.0f} handshakes/s a CPU "
          f"({server_each * server_cpus:.0f} on {server_cpus}) and the client {client_each:.0f} "
          f"({client_each * client_cpus:.0f} on {client_cpus})")
PY
