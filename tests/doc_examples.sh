#!/usr/bin/env bash
# The examples of docs/api.md as a user would take them: the scrape configuration with
# `promtool check config`, the alerting rules with `promtool check rules`, and the API's curl
# lines run against the demo (the server and the stand-in for Corvane on a temporary copy), with
# a token made on the API token page.
# Usage: tests/doc_examples.sh SERVER STANDIN
set -euo pipefail
server=$1
standin=$2
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The fenced block after the line of docs/api.md that starts with the marker.
block() {
    awk -v marker="$1" 'index($0, marker) == 1 { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$top/docs/api.md"
}
block '<!-- prometheus.yml:' > "$work/prometheus.yml"
block '<!-- corvane-rules.yml:' > "$work/corvane-rules.yml"
block '<!-- API examples:' > "$work/api.sh"
for file in prometheus.yml corvane-rules.yml api.sh; do
    [ -s "$work/$file" ] || { echo "docs/api.md has no $file block" >&2; exit 1; }
done
# The token file the configuration names, here beside it.
echo secret > "$work/corvane-token"
sed -i "s|/etc/prometheus/corvane-token|$work/corvane-token|" "$work/prometheus.yml"
promtool check rules "$work/corvane-rules.yml"
promtool check config "$work/prometheus.yml"

cp -r "$top/demo" "$work/corvane"
password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
for mailbox in Admin alice; do
    pass=$password
    [ "$mailbox" = alice ] && pass=alice-$password
    printf '# Corvane User Information File\r\nPOP3_access: %s\r\n' "$pass" > "$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$top/web
CorvDir=$work/corvane
ModulePauseControl=1
INI
mkdir -m 700 "$work/pipes"
export CORVANE_PIPE_DIR=$work/pipes
"$standin" "$work/corvane" > "$work/standin.log" 2>&1 &
pids+=($!)
"$server" --config "$work/http.ini" < /dev/null > "$work/server.log" 2>&1 &
pids+=($!)
host=127.0.0.1:$port
for _ in $(seq 100); do
    curl -fsS -u "Admin:$password" "http://$host/api/v1/status" 2>/dev/null | grep -q '"up":true' && break
    sleep 0.1
done
# alice makes a token on her settings page, as docs/api.md says.
token=$(curl -fsS -u "alice:alice-$password" -H 'X-Requested-With: test' \
    -d 'action=mailbox&service=apitokens&make=1' "http://$host/" |
    sed -n 's/.*<code class="api-token">\([^<]*\)<.*/\1/p')
[ -n "$token" ] || { echo "no token was made" >&2; cat "$work/server.log" >&2; exit 1; }
if ! HOST=$host TOKEN=$token PASSWORD=$password bash -euo pipefail "$work/api.sh" > "$work/api.out"; then
    echo "an API example failed; the server's log:" >&2
    tail -n 30 "$work/server.log" >&2
    exit 1
fi
grep -q '"autoreply"' "$work/api.out"
grep -q '^corvane_up 1$' "$work/api.out"
echo "the examples of docs/api.md hold"
