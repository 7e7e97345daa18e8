#!/usr/bin/env bash
# Requests per second over HTTPS beside plain HTTP, for the server and for nginx (a worker per
# CPU) with the same self-signed certificate (ECDSA P-256, made here with the openssl tool) and
# the same web root, both pinned to the same CPUs and the clients to others. Each request is a new
# connection with a full handshake, as HTTP/1.0 has it (no session resumption: ab offers none).
# Prints one row per file size and server: requests per second, the ratio to that server's plain
# rate, and the failed requests.
#
# The client is ab (apache2-utils), one process per client CPU, CONNECTIONS spread over them.
#   DURATION (seconds per measurement, default 5), CONNECTIONS (64), SERVER_CPUS (the first
#   min(6, CPUs/2)), CLIENT_CPUS (the others)
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${DURATION:-5}
connections=${CONNECTIONS:-64}
cpus=$(nproc)
half=$((cpus / 2 > 6 ? 6 : (cpus / 2 > 0 ? cpus / 2 : 1)))
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}
server_cpu_count=$(taskset -c "$server_cpus" nproc)
client_cpu_list=$(taskset -c "$client_cpus" python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')
for tool in nginx ab openssl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is needed (nginx-light, apache2-utils, openssl)" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/web" "$work/nginx"
declare -A file_bytes=([1k.bin]=1024 [64k.bin]=65536)
for file in "${!file_bytes[@]}"; do head -c "${file_bytes[$file]}" /dev/urandom > "$work/web/$file"; done
echo '<html>bench</html>' > "$work/web/index.html"
chmod 644 "$work/web/"*
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/server.key" -out "$work/server.crt" 2>/dev/null

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
our_port=$(free_port)
our_tls_port=$(free_port)
nginx_port=$(free_port)
nginx_tls_port=$(free_port)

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
    ssl_session_cache off;
    ssl_session_tickets off;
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
pids+=($!)
taskset -c "$server_cpus" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' &
pids+=($!)
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$our_port/" && curl -sk -o /dev/null "https://127.0.0.1:$our_tls_port/" &&
        curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break
    sleep 0.1
done
curl -s --cacert "$work/server.crt" -o /dev/null "https://127.0.0.1:$our_tls_port/" ||
    { echo "the server's HTTPS did not start" >&2; exit 1; }

# Sums requests per second and failures of one ab per client CPU; prints "rate failures".
measure() {
    local url=$1 cpu outs=() per=$(( (connections + $(wc -w <<<"$client_cpu_list") - 1) / $(wc -w <<<"$client_cpu_list") ))
    for cpu in $client_cpu_list; do
        local out="$work/ab.$cpu"
        taskset -c "$cpu" ab -q -t "$duration" -n 100000000 -c "$per" "$url" > "$out" 2>&1 &
        outs+=("$out")
    done
    wait_ab
    awk '/^Requests per second:/ { rate += $4 } /^Failed requests:/ { failed += $3 }
         END { printf "%.0f %d\n", rate, failed }' "${outs[@]}"
}
wait_ab() {
    local pid
    for pid in $(jobs -p); do
        case " ${pids[*]} " in *" $pid "*) ;; *) wait "$pid" || true ;; esac
    done
}

printf '%s CPUs for the servers (%s), ab on %s, %s connections, %s s each\n' \
    "$server_cpu_count" "$server_cpus" "$client_cpus" "$connections" "$duration"
printf '%-8s %-22s %10s %12s %8s\n' file server "requests/s" "to plain" failed
for file in 1k.bin 64k.bin; do
    for server in ours nginx; do
        if [ "$server" = ours ]; then plain_port=$our_port tls_port=$our_tls_port; else plain_port=$nginx_port tls_port=$nginx_tls_port; fi
        read -r plain_rate plain_failed < <(measure "http://127.0.0.1:$plain_port/$file")
        read -r tls_rate tls_failed < <(measure "https://127.0.0.1:$tls_port/$file")
        label=$([ "$server" = ours ] && echo "corvane-http" || echo "nginx x$server_cpu_count")
        printf '%-8s %-22s %10s %12s %8s\n' "$file" "$label plain" "$plain_rate" "1.00" "$plain_failed"
        printf '%-8s %-22s %10s %12s %8s\n' "$file" "$label TLS" "$tls_rate" \
            "$(awk -v a="$tls_rate" -v b="$plain_rate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" "$tls_failed"
    done
done
