#!/usr/bin/env bash
# How the cost of a page grows with the data it shows: generated Corvane data at three sizes each,
# served by the release build with the stand-in as Corvane, each size by a server and a stand-in
# of its own (so that each one's peak memory is that size's), and asked over HTTP as a user would:
#   the mailbox list and its search (one name) at USERS mailboxes (100 1000 10000);
#   a mailbox's message list and reader page at MESSAGES messages in it (100 10000 100000);
#   the status page's queue section at QUEUED queued messages (10 1000 10000);
#   a log search and a message trace of one message id over 31 days of LOG_MB MB of logs
#   (10 100 1000), beside grep -F of the same id over the same files, on the same CPUs.
# Each of RUNS (5) runs asks every page at every size in turn, one request at a time for DURATION
# seconds (2; the logs at least 4). The table gives the medians over the runs of the time a page
# takes (the client's p50, connect to close), the server's peak resident memory while that page was
# asked (VmHWM, reset before each), the growth from the smallest size to the largest (the time at
# the largest over that at the smallest, both from the same runs) and, for the logs, the rate in
# MB/s (the logs' size over the time) and ours to grep's. Then the system calls per page by name at
# each size (strace -c -f over 5 pages of their own), which tell what grows with the data.
# QUICK=1 takes a tenth of each size. The data is generated in a temporary folder
# (bench/growth_data) and removed once each kind is measured.
#   RUNS, DURATION, USERS, MESSAGES, QUEUED, LOG_MB, QUICK, SERVER_CPUS (the first min(6, CPUs/2)),
#   CLIENT_CPUS (the others; also the stand-ins'), STRACE (1; 0 leaves the counts out)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
runs=${RUNS:-5}
duration=${DURATION:-2}
log_duration=$((duration > 4 ? duration : 4))
if [ "${QUICK:-0}" = 1 ]; then
    users=${USERS:-10 100 1000}
    messages=${MESSAGES:-10 1000 10000}
    queued=${QUEUED:-1 100 1000}
    log_mb=${LOG_MB:-1 10 100}
else
    users=${USERS:-100 1000 10000}
    messages=${MESSAGES:-100 10000 100000}
    queued=${QUEUED:-10 1000 10000}
    log_mb=${LOG_MB:-10 100 1000}
fi
with_strace=${STRACE:-1}
cpus=$(nproc)
half=$((cpus / 2 > 6 ? 6 : (cpus / 2 > 0 ? cpus / 2 : 1)))
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}

source bench/prepare.sh
bench_install python3 curl procps grep
[ "$with_strace" != 1 ] || bench_install strace
bench_build_release
client=build/release/bench/http_load_client
generate=build/release/bench/growth_data
trace_id=5EED0001

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export CORVANE_PIPE_DIR="$work/pipes"
results="$work/results"  # kind page size run ms errors peak-MB
calls="$work/calls"      # kind page size requests name=calls...
sizes_file="$work/sizes"  # kind size bytes (the logs' bytes)
: > "$results"
: > "$calls"
: > "$sizes_file"

reset_peak() { echo 5 > "/proc/$1/clear_refs"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# A copy of the demo installation in $work/NAME, with a host name (and so a command pipe) of its
# own and passwords for Admin and alice.
make_installation() {
    local dir=$work/$1 mailbox
    cp -r demo "$dir"
    sed -i "s/^myname : .*/myname : $1.growth.test/" "$dir/corvane.ini"
    for mailbox in Admin alice; do
        printf '# Corvane User Information File\r\nPOP3_access: bench-%s\r\n' "$mailbox" > "$dir/MAIL/$mailbox/PASSWD.CV"
    done
}

declare -A server_pid=() server_port=()
# Starts the stand-in and the server of the installation NAME.
start_instance() {
    local name=$1 dir=$work/$1 port
    port=$(bench_free_ports 1)
    cat > "$dir.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$top/web
CorvDir=$dir
MaxConnectionsPerClient=100000
AuditLogFile=$dir.audit.log
INI
    taskset -c "$client_cpus" build/release/corvane-standin "$dir" > "$dir.standin.log" 2>&1 &
    pids+=($!)
    taskset -c "$server_cpus" build/release/corvane-http --config "$dir.ini" --no-log \
        < /dev/null > "$dir.server.log" 2>&1 &
    pids+=($!)
    server_pid[$name]=$!
    server_port[$name]=$port
    for _ in $(seq 100); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' -u Admin:bench-Admin "http://127.0.0.1:$port/corvane.css")" = 200 ] &&
            return 0
        sleep 0.1
    done
    echo "the server of $name did not start" >&2
    cat "$dir.server.log" >&2
    exit 1
}
stop_instances() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
    server_pid=()
    server_port=()
}

# Prints the p50 in ms and the errors of one page of the instance, one request at a time.
measure() {
    local name=$1 user=$2 path=$3 seconds=$4
    taskset -c "$client_cpus" "$client" --port "${server_port[$name]}" --path "$path" --duration "$seconds" \
        --concurrency 1 --threads 1 --user "$user" --password "bench-$user" |
        awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } } END { print v["p50_ms"], v["errors"] }'
}

# measure_kind KIND "SIZE..." SECONDS PAGE...: each PAGE is "label user path"; every size's
# instance is KIND-SIZE. With "grep" as a page, times grep -F of the trace id over the logs.
measure_kind() {
    local kind=$1 sizes=$2 seconds=$3 run size page label user path ms errors
    shift 3
    for run in $(seq "$runs"); do
        for page in "$@"; do
            read -r label user path <<< "$page"
            for size in $sizes; do
                if [ "$label" = grep ]; then
                    ms=$(taskset -c "$server_cpus" python3 - "$work/$kind-$size/LOGS" "$trace_id" <<'PY'
import glob, subprocess, sys, time
files = sorted(glob.glob(sys.argv[1] + "/*.LOG"))
start = time.monotonic()
subprocess.run(["grep", "-F", sys.argv[2], *files], stdout=subprocess.DEVNULL, check=False)
print(f"{(time.monotonic() - start) * 1000:.3f}")
PY
)
                    echo "$kind grep $size $run $ms 0 -" >> "$results"
                    continue
                fi
                reset_peak "${server_pid[$kind-$size]}"
                read -r ms errors < <(measure "$kind-$size" "$user" "$path" "$seconds")
                echo "$kind $label $size $run $ms $errors $(peak_mb "${server_pid[$kind-$size]}")" >> "$results"
            done
        done
    done
    [ "$with_strace" = 1 ] || return 0
    for page in "$@"; do
        read -r label user path <<< "$page"
        [ "$label" != grep ] || continue
        for size in $sizes; do
            echo "$kind $label $size $(bench_count_calls "${server_pid[$kind-$size]}" taskset -c "$client_cpus" \
                "$client" --port "${server_port[$kind-$size]}" --path "$path" --requests 5 --duration 600 \
                --concurrency 1 --threads 1 --user "$user" --password "bench-$user")" >> "$calls"
        done
    done
}

echo "server CPUs $server_cpus, client and stand-in CPUs $client_cpus, $runs runs, $duration s a cell" \
    "(logs $log_duration s), one request at a time"

for size in $users; do
    make_installation "users-$size"
    "$generate" users "$work/users-$size/MAIL" "$size"
    start_instance "users-$size"
done
measure_kind users "$users" "$duration" "mailbox-list Admin /?action=users" \
    "mailbox-search Admin /?action=users&search=user00007"
stop_instances
echo "mailboxes measured"
for size in $users; do rm -rf "$work/users-$size"; done

for size in $messages; do
    make_installation "messages-$size"
    rm -f "$work/messages-$size/MAIL/alice/"*.CNM
    "$generate" messages "$work/messages-$size/MAIL/alice" "$size"
    start_instance "messages-$size"
done
measure_kind messages "$messages" "$duration" "message-list alice /?action=mailbox&service=messages" \
    "reader-page alice /?action=mailbox&service=readmail"
stop_instances
echo "messages measured"
for size in $messages; do rm -rf "$work/messages-$size"; done

for size in $queued; do
    make_installation "queue-$size"
    rm -f "$work/queue-$size/QUEUE/"*
    "$generate" queue "$work/queue-$size/QUEUE" "$size"
    start_instance "queue-$size"
done
measure_kind queue "$queued" "$duration" "queue-section Admin /?action=tools&service=queue"
stop_instances
echo "queues measured"
for size in $queued; do rm -rf "$work/queue-$size"; done

today=$(date +%Y%m%d)
for size in $log_mb; do
    make_installation "logs-$size"
    # The SMTP server's log a file a day, as a busy installation has it; the core's a month.
    printf '\r\n[CorvaneS]\r\nlogfile : %s\r\n' "$work/logs-$size/LOGS/SMTP~Y~M~D.LOG" >> "$work/logs-$size/corvane.ini"
    "$generate" logs "$work/logs-$size/LOGS" "$size" "$today" "$trace_id"
    start_instance "logs-$size"
    echo "logs $size $(cat "$work/logs-$size/LOGS/"*.LOG | wc -c)" >> "$sizes_file"
done
measure_kind logs "$log_mb" "$log_duration" "log-search Admin /?action=logs&find=$trace_id&module=&days=31" \
    "message-trace Admin /?action=logs&trace=$trace_id&days=31" "grep - -"
stop_instances
echo "logs measured"

python3 - "$results" "$calls" "$sizes_file" "$runs" <<'PY'
import collections, statistics, sys
cells = collections.defaultdict(dict)  # (kind, page, size) -> run -> (ms, errors, peak)
pages = []
for line in open(sys.argv[1]):
    kind, page, size, run, ms, errors, peak = line.split()
    if (kind, page) not in pages:
        pages.append((kind, page))
    cells[kind, page, int(size)][run] = (float(ms or 0), int(errors or 0), None if peak == "-" else float(peak))
log_bytes = {int(w[1]): int(w[2]) for w in (line.split() for line in open(sys.argv[3]))}
units = {"users": "mailboxes", "messages": "messages", "queue": "queued", "logs": "MB of logs"}

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None

def sizes_of(kind, page):
    return sorted(s for k, p, s in cells if k == kind and p == page)

def each_run(kind, page, size, index):
    return {run: v[index] for run, v in cells[kind, page, size].items()}

print()
print(f"medians of {sys.argv[4]} runs, one request at a time; growth: the time at the largest size over the time at the smallest, in the same runs")
print(f"{'page':15} {'size':>18} {'ms a page':>10} {'peak MB':>8} {'errors':>6} {'MB/s':>7} {'grep MB/s':>9} {'to grep':>7} {'growth':>7}")
for kind, page in pages:
    if page == "grep":
        continue
    sizes = sizes_of(kind, page)
    for size in sizes:
        ms = median(each_run(kind, page, size, 0).values())
        peak = median(each_run(kind, page, size, 2).values())
        errors = sum(each_run(kind, page, size, 1).values())
        rate = grep_rate = to_grep = ""
        if kind == "logs" and ms:
            mine = each_run(kind, page, size, 0)
            theirs = each_run(kind, "grep", size, 0)
            megabytes = log_bytes[size] / 1e6
            rate = f"{megabytes / (ms / 1000):.0f}"
            grep_ms = median(theirs.values())
            grep_rate = f"{megabytes / (grep_ms / 1000):.0f}" if grep_ms else "-"
            ratios = [theirs[r] / mine[r] for r in mine if r in theirs and mine[r] > 0]
            to_grep = f"{median(ratios):.2f}" if ratios else "-"
        growth = ""
        if size == sizes[-1] and len(sizes) > 1:
            small = each_run(kind, page, sizes[0], 0)
            large = each_run(kind, page, size, 0)
            ratios = [large[r] / small[r] for r in large if r in small and small[r] > 0]
            growth = f"x{median(ratios):.1f}" if ratios else "-"
        label = page if size == sizes[0] else ""
        print(f"{label:15} {size:>8,} {units[kind]:>9} {ms if ms is not None else 0:10.2f} "
              f"{peak if peak is not None else 0:8.1f} {errors:6} {rate:>7} {grep_rate:>9} {to_grep:>7} {growth:>7}")
print("(growth: the sizes grow x" + ", x".join(
    f"{sizes_of(k, p)[-1] // max(sizes_of(k, p)[0], 1)} ({p})" for k, p in pages if p != "grep" and sizes_of(k, p)) + ")")

lines = open(sys.argv[2]).read().split("\n")
if any(lines):
    print()
    print("system calls per page by name (strace -c -f over 5 pages; under 0.5 a page left out):")
    for line in lines:
        words = line.split()
        if len(words) < 4:
            continue
        kind, page, size, requests = words[0], words[1], int(words[2]), max(int(words[3]), 1)
        named = {w.split("=")[0]: int(w.split("=")[1]) / requests for w in words[4:]}
        listed = sorted(((n, c) for n, c in named.items() if c >= 0.5), key=lambda item: -item[1])
        print(f"  {page:15} {size:>8,} {sum(named.values()):9.0f}: " +
              ", ".join(f"{n} {c:.0f}" for n, c in listed))
PY
