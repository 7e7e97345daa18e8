#!/usr/bin/env bash
# Load test of the server beside nginx (one worker, and a worker per CPU) and lighttpd, all serving
# the same web root in one run and pinned to the same CPUs, the load client pinned to others.
# Each of RUNS runs measures every cell once, the servers of a row one after the other, so that a
# ratio is measured side by side; the tables give the medians over the runs (of the figures, and of
# each run's ratios). Rows: per file size (1 KiB, 64 KiB, 1 MiB, 16 MiB, and 16 MiB at
# LARGE_CONNECTIONS), and the administrator's start page, the mailbox owner's page and the reader
# page of 20 messages: requests per second, p99, the ratio to each nginx (pages: to our own 1 KiB
# rate in the same run), the errors, the server's peak resident memory during that row, the CPU
# time a request of our server and of nginx with a worker per CPU (user and system), and the
# system calls per request of our server and of nginx with a worker per CPU, counted by strace -c
# -f in a short run of their own (strace slows a server down), with the calls by name below.
# Then ab as a second opinion, with its processes on the servers' own CPUs (the harder case for
# the server: the client takes CPU time from it) at 1 KiB, 64 KiB and 1 MiB, ours beside nginx
# with a worker per CPU, also RUNS times; then the stand-in's own reply rate on the command pipe,
# the start page one at a time (p50 and p99, so what the server adds to the pipe's round trip
# shows) and the server's resident memory 15 s after the load.
#
# The client is bench/http_load_client: a connection per request, read to the close, because our
# HTTP/1.0 responses end with the connection, which wrk misreads.
# Installs what it needs (bench/prepare.sh) and builds the release preset.
#   DURATION (seconds per measurement, default 5), RUNS (3), CONNECTIONS (64), LARGE_CONNECTIONS
#   (512), CLIENT_THREADS (one per client CPU), SERVER_CPUS (the first min(6, CPUs/2)), CLIENT_CPUS (the others),
#   AB_CPUS (the servers' CPUs), STRACE_SECONDS (2), LIGHTTPD (1; 0 leaves it out), RAW_DIR (a
#   folder to keep each cell's figures in)
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${DURATION:-5}
connections=${CONNECTIONS:-64}
large_connections=${LARGE_CONNECTIONS:-512}
runs=${RUNS:-3}
strace_seconds=${STRACE_SECONDS:-2}
with_lighttpd=${LIGHTTPD:-1}
cpus=$(nproc)
half=$((cpus / 2 > 6 ? 6 : (cpus / 2 > 0 ? cpus / 2 : 1)))
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}
server_cpu_count=$(taskset -c "$server_cpus" nproc)
client_cpu_count=$(taskset -c "$client_cpus" nproc)
# Fewer client threads than CPUs made the client the bound of the small files' rates.
client_threads=${CLIENT_THREADS:-$client_cpu_count}
ab_cpus=${AB_CPUS:-$server_cpus}

source bench/prepare.sh
bench_install nginx-light apache2-utils strace python3 curl procps
bench_install lighttpd || true
bench_build_release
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

read -r our_port pages_port nginx1_port nginxn_port lighttpd_port < <(bench_free_ports 5)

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
declare -A nginx_pid=()
for name in nginx1 nginxn; do
    taskset -c "$server_cpus" nginx -c "$work/$name/nginx.conf" -p "$work/$name" -g 'daemon off;' &
    pids+=($!)
    nginx_pid[$name]=$!
done
lighttpd=""
if [ "$with_lighttpd" = 1 ] && command -v lighttpd >/dev/null 2>&1; then
    taskset -c "$server_cpus" lighttpd -D -f "$work/lighttpd/lighttpd.conf" > "$work/lighttpd/log" 2>&1 &
    pids+=($!)
    lighttpd_pid=$!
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

# Prints: requests/s p99(ms) errors requests and how busy the client kept its CPUs (%), which
# near 100 says the client bounds the figure.
measure() {
    local port=$1 path=$2 concurrency=$3
    shift 3
    taskset -c "$client_cpus" "$client" --port "$port" --path "$path" --duration "$duration" \
        --concurrency "$concurrency" --threads "$client_threads" "$@" |
        awk -v cpus="$client_cpu_count" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
            END { printf "%s %s %s %s %.0f\n", v["rps"], v["p99_ms"], v["errors"], v["requests"],
                  (v["seconds"] > 0 ? 100 * v["cpu_s"] / (v["seconds"] * cpus) : 0) }'
}
# The values of the named keys of a key=value line, in that order.
key_values() {
    awk -v keys="$*" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
        END { n = split(keys, k, " "); for (i = 1; i <= n; i++) printf "%s%s", v[k[i]], (i < n ? " " : "\n") }'
}
# The CPU time so far of the processes (all their threads), in clock ticks; the microseconds of it
# a request between two such readings.
cpu_ticks() {
    local pid total=0
    for pid in "$@"; do total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat"))); done
    echo "$total"
}
ticks=$(getconf CLK_TCK)
cpu_us() { awk -v a="$1" -v b="$2" -v n="$3" -v hz="$ticks" 'BEGIN { printf "%.0f", (n > 0 ? (b - a) / hz * 1e6 / n : 0) }'; }
# A server's peak resident memory from here on (writing 5 to clear_refs resets VmHWM).
reset_peak() { echo 5 > "/proc/$1/clear_refs"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# Prints: requests/s (the sum), p99(ms) (the highest), failed (the sum; an ab process that gave up,
# as ab does at a reset, counts as one), for 4 ab processes on the servers' CPUs at CONNECTIONS/4
# connections each, for DURATION seconds.
measure_ab() {
    for _ in 1 2 3 4; do
        taskset -c "$ab_cpus" ab -q -t "$duration" -n 10000000 -c "$((connections / 4))" "$1" 2>&1 &
    done | awk '
        /^Requests per second/ { rps += $4; finished++ }
        /^Failed requests/ { failed += $3 }
        /^ +99%/ { if ($2 > p99) p99 = $2 }
        END { printf "%.0f %d %d\n", rps, p99, failed + 4 - finished }'
}

echo "server CPUs $server_cpus (nginx per CPU: $server_cpu_count workers), client CPUs $client_cpus," \
    "$client_threads client threads, ab on CPUs $ab_cpus, $duration s per measurement, $runs runs"
# One line per cell: row server run requests/s p99 errors peak-MB cpu-us-per-request client-busy-%
nginxn_workers=$(pgrep -P "${nginx_pid[nginxn]}" | tr '\n' ' ')
declare -A server_pids=([ours]=$server_pid [nginx1]="${nginx_pid[nginx1]} $(pgrep -P "${nginx_pid[nginx1]}" | tr '\n' ' ')"
    [nginxN]="${nginx_pid[nginxn]} $nginxn_workers" [lighttpd]=${lighttpd_pid:-})
results="$work/results"
: > "$results"
servers=("ours $our_port" "nginx1 $nginx1_port" "nginxN $nginxn_port")
[ -z "$lighttpd" ] || servers+=("lighttpd $lighttpd_port")
rows=("1k.bin $connections" "64k.bin $connections" "1m.bin $connections" "16m.bin $connections"
    "16m.bin $large_connections")
pages=("start-page Admin bench-Admin /" "owner-page alice bench-alice /?action=mailbox"
    "reader-page alice bench-alice /?action=mailbox&service=readmail")
for run in $(seq "$runs"); do
    for row in "${rows[@]}"; do
        read -r file concurrency <<< "$row"
        for server in "${servers[@]}"; do
            read -r name port <<< "$server"
            peak=-
            [ "$name" != ours ] || reset_peak "$server_pid"
            before=$(cpu_ticks ${server_pids[$name]})
            read -r rps p99 errors requests busy < <(measure "$port" "/$file" "$concurrency" \
                --expect-bytes "${file_bytes[$file]}")
            cpu=$(cpu_us "$before" "$(cpu_ticks ${server_pids[$name]})" "$requests")
            [ "$name" != ours ] || peak=$(peak_mb "$server_pid")
            echo "${file%.bin}x$concurrency $name $run ${rps:-0} ${p99:-0} ${errors:-1} $peak $cpu ${busy:--}" >> "$results"
        done
    done
    for page in "${pages[@]}"; do
        read -r name user password path <<< "$page"
        reset_peak "$pages_pid"
        before=$(cpu_ticks "$pages_pid")
        read -r rps p99 errors requests busy < <(measure "$pages_port" "$path" "$connections" --user "$user" \
            --password "$password")
        cpu=$(cpu_us "$before" "$(cpu_ticks "$pages_pid")" "$requests")
        echo "${name}x$connections ours $run ${rps:-0} ${p99:-0} ${errors:-1} $(peak_mb "$pages_pid") $cpu ${busy:--}" >> "$results"
    done
    for file in 1k.bin 64k.bin 1m.bin; do
        for server in "ours $our_port" "nginxN $nginxn_port"; do
            read -r name port <<< "$server"
            read -r rps p99 failed < <(measure_ab "http://127.0.0.1:$port/$file")
            echo "ab-${file%.bin} $name $run ${rps:-0} ${p99:-0} ${failed:-1} - - -" >> "$results"
        done
    done
    echo "run $run of $runs done"
done

# The system calls per request, in a short run of their own: "row server requests name=calls...".
calls="$work/calls"
: > "$calls"
count_calls() {
    local row=$1 server=$2 pids=$3 port=$4 path=$5
    shift 5
    echo "$row $server $(bench_count_calls "$pids" taskset -c "$client_cpus" "$client" --port "$port" \
        --path "$path" --duration "$strace_seconds" --concurrency 16 --threads 2 "$@")" >> "$calls"
}
for row in "${rows[@]}"; do
    read -r file concurrency <<< "$row"
    [ "$concurrency" = "$connections" ] || continue
    count_calls "${file%.bin}x$connections" ours "$server_pid" "$our_port" "/$file" --expect-bytes "${file_bytes[$file]}"
    count_calls "${file%.bin}x$connections" nginxN "$nginxn_workers" "$nginxn_port" "/$file" \
        --expect-bytes "${file_bytes[$file]}"
done
for page in "${pages[@]}"; do
    read -r name user password path <<< "$page"
    count_calls "${name}x$connections" ours "$pages_pid" "$pages_port" "$path" --user "$user" --password "$password"
done

# RAW_DIR keeps the measurements themselves, one line a cell.
[ -z "${RAW_DIR:-}" ] || { mkdir -p "$RAW_DIR" && cp "$results" "$calls" "$RAW_DIR/"; }
python3 - "$results" "$calls" "$runs" <<'PY'
import collections, statistics, sys
cells = collections.defaultdict(dict)  # (row, server) -> run -> (rps, p99, errors, peak)
order = []
for line in open(sys.argv[1]):
    row, server, run, rps, p99, errors, peak, cpu, busy = (line.split() + ["-"] * 9)[:9]
    if row not in order:
        order.append(row)
    cells[row, server][run] = (float(rps) if rps != "-" else 0.0, float(p99) if p99 != "-" else 0.0,
                               int(errors) if errors != "-" else 1, peak, None if cpu == "-" else float(cpu),
                               None if busy == "-" else float(busy))
calls = {}
for line in open(sys.argv[2]):
    words = line.split()
    requests = max(int(words[2]), 1)
    named = {w.split("=")[0]: int(w.split("=")[1]) / requests for w in words[3:]}
    calls[words[0], words[1]] = named

def median(values):
    return statistics.median(values) if values else None

def figure(row, server, index):
    return median([v[index] for v in cells.get((row, server), {}).values()])

def ratio(row, server, other_row=None, other=None):
    """The median over the runs of row/server's rate to other_row/other's in the same run."""
    mine = cells.get((row, server), {})
    theirs = cells.get((other_row or row, other), {})
    each = [mine[r][0] / theirs[r][0] for r in mine if r in theirs and theirs[r][0] > 0]
    return median(each), each

def text(value, form="{:.0f}"):
    return "-" if value is None else form.format(value)

def errors(row, server):
    return sum(v[2] for v in cells.get((row, server), {}).values())

def peak(row, server):
    values = [float(v[3]) for v in cells.get((row, server), {}).values() if v[3] != "-"]
    return text(median(values), "{:.1f}")

def cpu(row, server):
    return text(median([v[4] for v in cells.get((row, server), {}).values() if v[4] is not None]))

def busiest_client(row):
    """How busy the client kept its CPUs in the row's busiest cell (the median over the runs)."""
    each = [median([v[5] for v in cells[key].values() if v[5] is not None]) for key in cells if key[0] == row]
    each = [x for x in each if x is not None]
    return text(max(each) if each else None, "{:.0f}%")

def call_total(row, server):
    named = calls.get((row, server))
    return text(sum(named.values()) if named else None, "{:.1f}")

runs = sys.argv[3]
others = [s for s in ("nginx1", "nginxN", "lighttpd") if any(k[1] == s for k in cells)]
print()
print(f"medians of {runs} runs; a ratio is the median of each run's ratio; cpu us: the server's CPU time a request;")
print("sys/req: system calls a request; client: how busy the client kept its CPUs at most in the row (near 100%, it bounds the rates)")
head = f"{'row':16} {'ours r/s':>9} {'p99 ms':>7}"
for other in others:
    head += f" {other:>9} {'p99':>7} {'ratio':>6}"
head += f" {'errors':>6} {'peak MB':>7} {'cpu us':>6} {'nginxN':>6} {'sys/req':>7} {'nginxN':>7} {'client':>6}"
print(head)
files = [r for r in order if not r.startswith("ab-") and (r, "nginx1") in cells]
for row in files:
    line = f"{row:16} {text(figure(row, 'ours', 0)):>9} {text(figure(row, 'ours', 1), '{:.1f}'):>7}"
    for other in others:
        line += (f" {text(figure(row, other, 0)):>9} {text(figure(row, other, 1), '{:.1f}'):>7}"
                 f" {text(ratio(row, 'ours', None, other)[0], '{:.2f}'):>6}")
    line += (f" {errors(row, 'ours'):>6} {peak(row, 'ours'):>7} {cpu(row, 'ours'):>6} {cpu(row, 'nginxN'):>6}"
             f" {call_total(row, 'ours'):>7} {call_total(row, 'nginxN'):>7} {busiest_client(row):>6}")
    print(line)
print()
print(f"{'page (logged in)':16} {'r/s':>9} {'p99 ms':>7} {'to 1k':>6} {'errors':>6} {'peak MB':>7} {'cpu us':>6} {'sys/req':>7} {'client':>6}")
first_file = files[0] if files else None
for row in [r for r in order if (r, "nginx1") not in cells and not r.startswith("ab-")]:
    print(f"{row:16} {text(figure(row, 'ours', 0)):>9} {text(figure(row, 'ours', 1), '{:.1f}'):>7}"
          f" {text(ratio(row, 'ours', first_file, 'ours')[0], '{:.2f}'):>6} {errors(row, 'ours'):>6}"
          f" {peak(row, 'ours'):>7} {cpu(row, 'ours'):>6} {call_total(row, 'ours'):>7} {busiest_client(row):>6}")
print()
print("ab on the servers' CPUs (4 processes):")
print(f"{'file':16} {'ours r/s':>9} {'p99 ms':>7} {'nginxN':>9} {'p99':>7} {'ratio':>6} {'failed':>6}")
for row in [r for r in order if r.startswith("ab-")]:
    print(f"{row[3:]:16} {text(figure(row, 'ours', 0)):>9} {text(figure(row, 'ours', 1)):>7}"
          f" {text(figure(row, 'nginxN', 0)):>9} {text(figure(row, 'nginxN', 1)):>7}"
          f" {text(ratio(row, 'ours', None, 'nginxN')[0], '{:.2f}'):>6}"
          f" {errors(row, 'ours') + errors(row, 'nginxN'):>6}")
print()
print("each run's ratio to nginx with a worker per CPU (pages: to our 1 KiB):")
for row in order:
    if row.startswith("ab-") or (row, "nginx1") in cells:
        each = ratio(row, "ours", None, "nginxN")[1]
    else:
        each = ratio(row, "ours", first_file, "ours")[1]
    print(f"  {row:16} " + " ".join(f"{x:.2f}" for x in each))
noted = [f"{s} {errors(r, s)} at {r}" for r, s in cells if s != "ours" and errors(r, s)]
if noted:
    print("errors of the others: " + ", ".join(noted))
print()
print("system calls per request by name (strace -c -f, 16 connections; under 0.02 left out):")
for (row, server), named in calls.items():
    listed = sorted(((n, c) for n, c in named.items() if c >= 0.02), key=lambda item: -item[1])
    print(f"  {row:16} {server:7} {sum(named.values()):5.1f}: " + ", ".join(f"{n} {c:.2f}" for n, c in listed))
PY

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
    --threads 1 --user Admin --password bench-Admin | key_values p50_ms p99_ms |
    awk '{ printf "start page one at a time: p50 %s ms, p99 %s ms (round trip included)\n", $1, $2 }'

sleep 15
awk '/^VmRSS/ { printf "corvane-http resident memory 15 s after the load: %.1f MB\n", $2 / 1024 }' "/proc/$server_pid/status"
