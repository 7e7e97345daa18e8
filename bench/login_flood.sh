#!/usr/bin/env bash
# Wrong logins against the release server with authentication on: ATTEMPTS (10000) of them at
# CONNECTIONS (64) at once from ATTACKERS (16) loopback addresses, while a logged-in user asks for
# a file one request at a time from 127.0.0.2; prints the user's p50 and p99 with the server idle
# and during the flood, and their ratio.
# The flood gives up on an answer after GIVE_UP_MS, as an attacker that does not wait for the
# delayed refusals would. The server and the clients run on CPUs of their own.
#   ATTEMPTS, CONNECTIONS, ATTACKERS, REQUESTS (2000), GIVE_UP_MS (200), TARGET (/corvane.css),
#   AUTH_LOG (1: AuthLogFile set; 0: none), SERVER_CPUS (the first min(6, CPUs/2)),
#   CLIENT_CPUS (the others)
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=$(nproc)
half=$((cpus / 2 < 6 ? cpus / 2 : 6))
[ "$half" -ge 1 ] || half=1
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
client_cpus=${CLIENT_CPUS:-$([ "$cpus" -gt "$half" ] && echo "$half-$((cpus - 1))" || echo 0)}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cp -r demo "$work/corvane"
password=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
for mailbox in Admin alice bob; do
    printf '# Corvane User Information File\r\nPOP3_access: %s\r\nAPOP_secret: \r\n' "$password" \
        >"$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$(pwd)/web
CorvDir=$work/corvane
INI
[ "${AUTH_LOG:-1}" = 0 ] || echo "AuthLogFile=$work/auth.log" >>"$work/http.ini"
ulimit -n "$(ulimit -Hn)"
taskset -c "$server_cpus" build/release/corvane-http --config "$work/http.ini" --no-log >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
taskset -c "$client_cpus" build/release/bench/login_flood --port "$port" --user bob --password "$password" \
    --attempts "${ATTEMPTS:-10000}" --connections "${CONNECTIONS:-64}" --attackers "${ATTACKERS:-16}" \
    --requests "${REQUESTS:-2000}" --give-up-ms "${GIVE_UP_MS:-200}" --target "${TARGET:-/corvane.css}"
[ ! -f "$work/auth.log" ] || echo "auth log: $(wc -l <"$work/auth.log") lines"
