#!/usr/bin/env bash
# Load test of the static file server beside nginx, in one run on the same machine: requests per
# second and latency for a 1 KiB and a 64 KiB file with "Connection: close" at 64 connections,
# the server's resident memory after at least 100000 requests, and the rate of two logged-in
# pages (the administrator's start page, a mailbox owner's page) beside its own static rate.
#
# Our responses end where the connection ends (they carry "Content-size", not Content-Length).
# wrk then opens a second connection per request that it closes unused, so for our server it
# does twice the connection work per request that it does for nginx. The script therefore also
# counts the TCP connections the machine opened during each run (/proc/net/snmp ActiveOpens) and
# prints connections per second beside requests per second, and it repeats the measurement with
# ab, a client that reads such responses without the extra connection.
#   DURATION (seconds per measurement, default 10), CONNECTIONS (64), THREADS (2)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
duration=${DURATION:-10}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}

missing=()
command -v nginx >/dev/null 2>&1 || missing+=(nginx-light)
command -v wrk >/dev/null 2>&1 || missing+=(wrk)
command -v ab >/dev/null 2>&1 || missing+=(apache2-utils)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/web" "$work/nginx"
head -c 1024 /dev/urandom > "$work/web/1k.bin"
cp web/*.html web/*.sub "$work/web/"
# A working copy of the demo installation with passwords of its own.
cp -r demo "$work/corvane"
for mailbox in Admin alice; do
    printf '# Corvane User Information File\r\nPOP3_access: bench-%s\r\n' "$mailbox" > "$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
head -c 65536 /dev/urandom > "$work/web/64k.bin"
chmod 644 "$work/web/"*

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000)); }
our_port=$(free_port)
nginx_port=$(free_port)

# Every load client connects from 127.0.0.1, which the per-address limit would otherwise cut to 32.
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$our_port
BindIP=127.0.0.1
Autostart=1
WebRoot=$work/web
CorvDir=$work/corvane
MaxConnectionsPerClient=100000
INI
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log crit;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_timeout 0;
    sendfile on;
    server { listen 127.0.0.1:$nginx_port; root $work/web; }
}
CONF

build/release/corvane-http --config "$work/http.ini" --no-auth --no-log < /dev/null > "$work/server.log" 2>&1 &
server_pid=$!
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' &
nginx_pid=$!
cleanup() {
    kill "$server_pid" "$nginx_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
    for _ in $(seq 100); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$1/1k.bin")" = 200 ] && return 0
        sleep 0.1
    done
    return 1
}
wait_for "$our_port" || { echo "corvane-http did not start"; cat "$work/server.log"; exit 1; }
wait_for "$nginx_port" || { echo "nginx did not start"; exit 1; }

active_opens() { awk '/^Tcp:/ { if (!n++) { for (i = 1; i <= NF; i++) if ($i == "ActiveOpens") f = i } else print $f }' /proc/net/snmp; }

# Prints: requests/s p50(ms) p99(ms) requests connections/s
measure() {
    local before after
    before=$(active_opens)
    local url=$1
    shift
    wrk -t"$threads" -c"$connections" -d"${duration}s" --latency -H 'Connection: close' "$@" "$url" > "$work/wrk.out"
    after=$(active_opens)
    awk -v opens=$((after - before)) -v seconds="$duration" '
        function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
        /^ +50%/ { p50 = ms($2) }
        /^ +99%/ { p99 = ms($2) }
        /requests in/ { requests = $1 }
        /^Requests\/sec/ { rps = $2 }
        END { printf "%.0f %.3f %.3f %d %.0f\n", rps, p50, p99, requests, opens / seconds }' "$work/wrk.out"
}

served=0
printf '%-8s %-14s %12s %10s %10s %14s\n' file server "requests/s" "p50 ms" "p99 ms" "connections/s"
for file in 1k.bin 64k.bin; do
    read -r our_rps our_p50 our_p99 our_n our_cps < <(measure "http://127.0.0.1:$our_port/$file")
    read -r ng_rps ng_p50 ng_p99 _ ng_cps < <(measure "http://127.0.0.1:$nginx_port/$file")
    served=$((served + our_n))
    printf '%-8s %-14s %12s %10s %10s %14s\n' "$file" corvane-http "$our_rps" "$our_p50" "$our_p99" "$our_cps"
    printf '%-8s %-14s %12s %10s %10s %14s\n' "$file" nginx "$ng_rps" "$ng_p50" "$ng_p99" "$ng_cps"
    awk -v a="$our_rps" -v b="$ng_rps" -v c="$our_p99" -v d="$ng_p99" -v e="$our_cps" -v g="$ng_cps" -v f="$file" \
        'BEGIN { printf "%-8s ratio to nginx: requests/s %.2f, connections/s %.2f (target >= 1.0), p99 %.2f (target <= 2.0)\n", f, a / b, e / g, c / d }'
done
# Prints: requests/s p50(ms) p99(ms) requests
measure_ab() {
    ab -q -n "$1" -c "$connections" "$2" 2>&1 | awk '
        /^Requests per second/ { rps = $4 }
        /^Complete requests/ { requests = $3 }
        /^ +50%/ { p50 = $2 }
        /^ +99%/ { p99 = $2 }
        END { printf "%.0f %s %s %d\n", rps, p50, p99, requests }'
}

echo
echo "cross-check with ab (HTTP/1.0, $connections at once):"
printf '%-8s %-14s %12s %10s %10s\n' file server "requests/s" "p50 ms" "p99 ms"
for file in 1k.bin 64k.bin; do
    read -r our_rps our_p50 our_p99 our_n < <(measure_ab 100000 "http://127.0.0.1:$our_port/$file")
    read -r ng_rps ng_p50 ng_p99 _ < <(measure_ab 100000 "http://127.0.0.1:$nginx_port/$file")
    served=$((served + our_n))
    printf '%-8s %-14s %12s %10s %10s\n' "$file" corvane-http "$our_rps" "$our_p50" "$our_p99"
    printf '%-8s %-14s %12s %10s %10s\n' "$file" nginx "$ng_rps" "$ng_p50" "$ng_p99"
    awk -v a="$our_rps" -v b="$ng_rps" -v f="$file" 'BEGIN { printf "%-8s ratio to nginx: requests/s %.2f\n", f, a / b }'
done
echo
echo "logged-in pages beside the static rate (wrk):"
basic() { printf 'Authorization: Basic %s' "$(printf '%s:%s' "$1" "$2" | base64 -w0)"; }
read -r static_rps _ _ n _ < <(measure "http://127.0.0.1:$our_port/1k.bin")
served=$((served + n))
read -r admin_rps _ admin_p99 n _ < <(measure "http://127.0.0.1:$our_port/" -H "$(basic Admin bench-Admin)")
served=$((served + n))
read -r owner_rps _ owner_p99 n _ < <(measure "http://127.0.0.1:$our_port/?action=mailbox" -H "$(basic alice bench-alice)")
served=$((served + n))
printf '%-30s %12s %10s\n' page "requests/s" "p99 ms"
printf '%-30s %12s\n' "static 1k.bin" "$static_rps"
printf '%-30s %12s %10s\n' "administrator start page" "$admin_rps" "$admin_p99"
printf '%-30s %12s %10s\n' "mailbox owner page" "$owner_rps" "$owner_p99"
awk -v a="$admin_rps" -v o="$owner_rps" -v s="$static_rps" \
    'BEGIN { printf "ratio to static: administrator %.2f, owner %.2f (target >= 0.5)\n", a / s, o / s }'
echo
while [ "$served" -lt 100000 ]; do
    read -r _ _ _ n _ < <(measure "http://127.0.0.1:$our_port/1k.bin")
    served=$((served + n))
done
rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$server_pid/status")
awk -v r="$rss_kb" -v n="$served" 'BEGIN { printf "corvane-http resident memory after %d requests: %.1f MB (target < 32 MB)\n", n, r / 1024 }'
