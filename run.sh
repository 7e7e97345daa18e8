#!/usr/bin/env bash
# Builds the server in release mode and runs it in the foreground on a working copy of the demo
# Corvane installation, with the stand-in for Corvane serving that copy. PORT chooses another
# port than 8080, TLS_PORT another HTTPS port than 8443.
set -euo pipefail
case ${1:-} in
    "") ;;
    --help)
        echo "usage: [PORT=N] [TLS_PORT=N] $0"
        echo "  builds the release preset, copies demo/ to demo-run/ with new passwords, starts the"
        echo "  stand-in for Corvane and serves in the foreground until Ctrl-C"
        echo "  PORT: the HTTP port (8080), TLS_PORT: the HTTPS port (8443)"
        exit 0
        ;;
    *)
        echo "usage: [PORT=N] [TLS_PORT=N] $0   (--help says more)" >&2
        exit 2
        ;;
esac
cd "$(dirname "$0")"
top=$(pwd)
port=${PORT:-8080}
tls_port=${TLS_PORT:-8443}

# A fresh machine may lack the compiler and build tools.
missing=()
for tool in g++:g++ cmake:cmake ninja:ninja-build git:git openssl:openssl; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool##*:}")
done
# OpenSSL's headers for HTTPS.
[ -f /usr/include/openssl/ssl.h ] || missing+=(libssl-dev)
# The JSON library of the API, header-only.
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]} ..."
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release

# The demo installation is copied, so running the server never changes the repository. Each run
# gives its mailboxes fresh random passwords; none is kept in the repository or the program.
# The stand-in this demo started, by the process id its loader wrote; never another demo's.
standin_pid() {
    local pid
    pid=$(cat demo-run/standin.pid 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    # Only while that process is still a stand-in: an old id may belong to another process now.
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q corvane-standin || return 1
    printf '%s' "$pid"
}
stop_standin() {
    local pid
    pid=$(standin_pid) || return 0
    kill "$pid" 2>/dev/null || true
}
stop_standin
rm -rf demo-run
cp -r demo demo-run
tools/prepare-demo-logs.sh demo-run >/dev/null
new_password() {
    local random
    random=$(head -c 96 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
    printf '%s' "${random:0:12}"
}
declare -A password
for mailbox in Admin alice bob; do
    password[$mailbox]=$(new_password)
    printf '# Corvane User Information File\r\nPOP3_access: %s\r\nAPOP_secret: \r\n' "${password[$mailbox]}" \
        > "demo-run/MAIL/$mailbox/PASSWD.CV"
done
printf '%s\r\n' "$(new_password)" > demo-run/maiser.pw
# The server writes the same alias file as the stand-in while the command pipe is down.
sed -i "s|^\[Corvane\]\r\$|[Corvane]\r\naliasfile : $top/demo-run/ALIAS.DAT\r|" demo-run/corvane.ini
printf '\r\n[Maiser]\r\nAdmin_Passwords : %s\r\n' "$top/demo-run/maiser.pw" >> demo-run/corvane.ini

# A self-signed certificate of this run's own for HTTPS; the browser asks once whether to trust it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj "/CN=Corvane web tools demo" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout demo-run/demo.key -out demo-run/demo.crt 2>/dev/null
chmod 600 demo-run/demo.key

cat > demo-run/http.ini <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$top/web
CorvDir=$top/demo-run
ModulePauseControl=1
PageCharset=UTF-8
TLSPort=$tls_port
TLSCertificate=demo.crt
TLSKey=demo.key
INI

# The stand-in plays Corvane: its command pipe, its logs, its users. The demo's loader.exe starts
# it, as "start" with the loader on the status page does again after a shutdown.
export CORVANE_PIPE_DIR="$top/demo-run/pipes"
tools/corvane-standin/install-loader.sh demo-run build/release/corvane-standin --frame-window 4242
demo-run/loader.exe
trap stop_standin EXIT

# The server's output comes through a pipe of this script's own, so that the address is given
# only once the server listens and talks to the stand-in; after that its lines are passed on.
mkfifo demo-run/server.out
build/release/corvane-http --config demo-run/http.ini <&0 >demo-run/server.out 2>&1 &
server=$!
exec 3<demo-run/server.out
# A script's background job ignores Ctrl-C, so the server is asked to stop with SIGTERM.
stopping=
stop_server() {
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap 'stopping=1; kill -TERM "$server" 2>/dev/null || true' INT TERM
trap 'stop_server; stop_standin' EXIT

fail() {
    echo >&2
    printf 'run.sh: %s\n' "$1" >&2
    shift
    [ $# -eq 0 ] || printf '        %s\n' "$@" >&2
    exit 1
}
# Whether this server answers on the port, and not another program: its logout answer names its
# login realm (the browser's login box) or clears its session cookie (the sign-in page).
server_answers() {
    local reply=
    { exec 4<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
    printf 'GET /logout HTTP/1.0\r\n\r\n' >&4
    IFS= read -r -t 1 -d '' reply <&4 || true
    exec 4<&-
    [[ $reply == *'realm="Mailbox http tools"'* || $reply == *'Set-Cookie: corvane_session='* ]]
}
standin_gone() {
    local out=demo-run/LOGS/standin.out said
    # Its own complaints first, rather than the usage text after them.
    said=$(grep -m 3 '^corvane-standin:' $out 2>/dev/null || tail -n 3 $out 2>/dev/null) || true
    [ -n "$said" ] || fail "the stand-in for Corvane did not start, or it ended, and wrote nothing to $out."
    fail "the stand-in for Corvane did not start, or it ended. It said ($out):" "$said"
}
# What is missing when the wait is over.
not_ready() {
    local pid
    if [ -z "$connected" ]; then
        pid=$(standin_pid) || standin_gone
        fail "the stand-in for Corvane runs (process $pid), but the server's command pipe did not connect" \
            "within 10 s. The stand-in said: $(tail -n 1 demo-run/LOGS/standin.out 2>/dev/null)" \
            "The server looks in CORVANE_PIPE_DIR=$CORVANE_PIPE_DIR."
    fi
    [ -n "$https" ] || fail "the server did not say within 10 s that it listens for HTTPS on port $tls_port."
    fail "nothing answered as this server on port $port within 10 s."
}

# Ready: the session list says "Connected." (the pipe to the stand-in), HTTPS listens, and the
# server itself answers on the HTTP port. 10 s at most.
started=$SECONDS ready_by=$((SECONDS + 10))
connected='' https='' http='' partial=''
while [ -z "$connected" ] || [ -z "$https" ] || [ -z "$http" ]; do
    ((SECONDS < ready_by)) || not_ready
    status=0
    IFS= read -r -t 0.2 piece <&3 || status=$?
    [ -z "$stopping" ] || exit 130
    if ((status > 128)); then
        # A read that timed out keeps what it had of a line. The server is quiet: time to ask
        # whether it answers, once everything it said has been read.
        partial+=$piece
        [ -z "$connected" ] || [ -n "$http" ] || ! server_answers || http=1
        # The stand-in is up at once or not at all; the pipe connects within a second after.
        [ -n "$connected" ] || ((SECONDS < started + 3)) || standin_pid >/dev/null || standin_gone
    elif ((status == 0)); then
        line=$partial$piece partial=
        printf '%s\n' "$line"
        case $line in
            "[session] "*": Connected.") connected=1 ;;
            "[request] Listening for HTTPS connections on "*) https=1 ;;
            "[request] Cannot listen for HTTP connections on "*)
                fail "${line#\[request\] }" \
                    "If another program listens there, PORT=... ./run.sh picks another port." ;;
            "[request] Cannot listen for HTTPS connections on "*)
                fail "${line#\[request\] }" \
                    "If another program listens there, TLS_PORT=... ./run.sh picks another port." ;;
            "[request] HTTPS not started: "*)
                fail "${line#\[request\] }" ;;
            "Not listening."*) fail "the server does not listen; what it said is above." ;;
        esac
    elif ((status <= 128)); then
        # The end of its output: the server has ended.
        wait "$server" && status=0 || status=$?
        fail "the server ended (status $status) before it was ready; what it said is above."
    fi
done

echo
echo "Corvane web tools on the demo installation: open http://127.0.0.1:$port/"
echo "  or over HTTPS:  https://127.0.0.1:$tls_port/   (a self-signed certificate: demo-run/demo.crt)"
echo "  administrator:  Admin / ${password[Admin]}"
echo "  mailbox owner:  alice / ${password[alice]}   (and bob / ${password[bob]})"
echo "Ctrl-C stops the server and the stand-in for Corvane."
echo

# Its lines until it ends; a Ctrl-C interrupts the read, and its last lines follow.
while :; do
    status=0
    IFS= read -r line <&3 || status=$?
    if ((status == 0)); then
        printf '%s\n' "$line"
    elif ((status <= 128)); then
        break
    fi
done
wait "$server" && status=0 || status=$?
exit "$status"
