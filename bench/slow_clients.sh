#!/usr/bin/env bash
# Slow clients against the release server: 1000 connections from 127.0.0.1 that send a header
# line every 10 s (a slow-header attack, reopened when the server ends them) while requests come
# one at a time from 127.0.0.2. Prints their latency without and with the attack, in one run.
#   SLOW (connections, default 1000), INTERVAL_MS (10000), REQUESTS (300), TARGET (/up.gif)
set -euo pipefail
cd "$(dirname "$0")/.."
slow=${SLOW:-1000}
interval=${INTERVAL_MS:-10000}
requests=${REQUESTS:-300}
target=${TARGET:-/up.gif}

source bench/prepare.sh
bench_install python3 curl
bench_build_release

work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# Authentication off: the static file measures the listener, not the login.
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$(pwd)/web
INI
# The server holds a connection per slow client it admits.
ulimit -n "$(ulimit -Hn)"
build/release/corvane-http --config "$work/http.ini" --no-auth --no-log >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
build/release/bench/slow_clients --port "$port" --slow "$slow" --interval-ms "$interval" \
    --requests "$requests" --target "$target"
