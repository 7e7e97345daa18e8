#!/usr/bin/env bash
# Wrong logins against the release server with authentication on: ATTEMPTS (10000) of them at
# CONNECTIONS (64) at once from ATTACKERS (16) loopback addresses, while a logged-in user asks for
# a file one request at a time from 127.0.0.2. Each of ROUNDS (5) rounds starts a fresh server and
# measures the user's p50 and p99 with the server idle (REQUESTS requests), then for as long as
# the flood lasts; the rounds' medians and the median of their ratios come last.
# The flood gives up on an answer after GIVE_UP_MS, as an attacker that does not wait for the
# delayed refusals would. The server, the flood and the user's client run on CPUs of their own; on
# a shared machine other programs still run on them, so each phase also shows how busy the
# server's CPUs were with work not the server's.
#   ATTEMPTS, CONNECTIONS, ATTACKERS, REQUESTS (2000), GIVE_UP_MS (200), TARGET (/corvane.css),
#   ROUNDS, AUTH_LOG (1: AuthLogFile set; 0: none), SERVER_CPUS (the first min(6, CPUs/2)),
#   USER_CPU (the last), FLOOD_CPUS (those between)
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=$(nproc)
half=$((cpus / 2 < 6 ? cpus / 2 : 6))
[ "$half" -ge 1 ] || half=1
server_cpus=${SERVER_CPUS:-0-$((half - 1))}
if [ "$cpus" -ge 3 ]; then
    user_cpu=${USER_CPU:-$((cpus - 1))}
    flood_cpus=${FLOOD_CPUS:-$half-$((cpus - 2))}
else
    user_cpu=${USER_CPU:--1}
    flood_cpus=${FLOOD_CPUS:-}
fi
rounds=${ROUNDS:-5}

source bench/prepare.sh
bench_install python3 curl procps
bench_build_release

work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r demo "$work/corvane"
password=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
for mailbox in Admin alice bob; do
    printf '# Corvane User Information File\r\nPOP3_access: %s\r\nAPOP_secret: \r\n' "$password" \
        >"$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
ulimit -n "$(ulimit -Hn)"
echo "server on CPUs $server_cpus, flood on $flood_cpus, the user's client on $user_cpu; $rounds rounds"

for round in $(seq "$rounds"); do
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$(pwd)/web
CorvDir=$work/corvane
INI
    rm -f "$work/auth.log"
    [ "${AUTH_LOG:-1}" = 0 ] || echo "AuthLogFile=$work/auth.log" >>"$work/http.ini"
    # A session of its own, as a service has: each session is one scheduling group of the system.
    setsid taskset -c "$server_cpus" build/release/corvane-http --config "$work/http.ini" --no-log >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 50); do
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    echo "round $round:"
    build/release/bench/login_flood --port "$port" --user bob --password "$password" \
        --attempts "${ATTEMPTS:-10000}" --connections "${CONNECTIONS:-64}" --attackers "${ATTACKERS:-16}" \
        --requests "${REQUESTS:-2000}" --give-up-ms "${GIVE_UP_MS:-200}" --target "${TARGET:-/corvane.css}" \
        --user-cpu "$user_cpu" --flood-cpus "$flood_cpus" --server-pid "$server" --server-cpus "$server_cpus" |
        tee -a "$work/rounds.txt" | sed 's/^/  /'
    [ ! -f "$work/auth.log" ] || echo "  auth log: $(wc -l <"$work/auth.log") lines"
    kill "$server"
    wait "$server" 2>/dev/null || true
    server=
done

python3 - "$work/rounds.txt" <<'PY'
import statistics, sys
rounds = [dict(item.split('=') for item in line.split()[1:]) for line in open(sys.argv[1]) if line.startswith('round:')]
def median(key, scale=1.0):
    return statistics.median(float(r[key]) for r in rounds) * scale
print(f"medians of {len(rounds)} rounds: idle p50 {median('idle_p50'):.3f} ms, p99 {median('idle_p99'):.3f} ms; "
      f"during the flood p50 {median('flood_p50'):.3f} ms, p99 {median('flood_p99'):.3f} ms")
print(f"  p99 during the flood / idle: median of the rounds {median('ratio'):.2f} "
      f"(each: {', '.join(r['ratio'][:4] for r in rounds)}); of the medians {median('flood_p99') / median('idle_p99'):.2f}")
print(f"  the server's CPUs busy with other work: idle {median('idle_other', 100):.0f}%, "
      f"during the flood {median('flood_other', 100):.0f}%; the server used {median('idle_server'):.2f} and "
      f"{median('flood_server'):.2f} CPUs")
PY
