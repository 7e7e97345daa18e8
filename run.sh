#!/usr/bin/env bash
# Builds the server in release mode and runs it in the foreground on a working copy of the demo
# Corvane installation, with the stand-in for Corvane serving that copy. PORT chooses another
# port than 8080, TLS_PORT another HTTPS port than 8443.
set -euo pipefail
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
stop_standin() {
    local pid
    pid=$(cat demo-run/standin.pid 2>/dev/null) || return 0
    [[ $pid =~ ^[0-9]+$ ]] || return 0
    # Only while that process is still a stand-in: an old id may belong to another process now.
    if { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q corvane-standin; then
        kill "$pid" 2>/dev/null || true
    fi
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

echo
echo "Corvane web tools on the demo installation: open http://127.0.0.1:$port/"
echo "  or over HTTPS:  https://127.0.0.1:$tls_port/   (a self-signed certificate: demo-run/demo.crt)"
echo "  administrator:  Admin / ${password[Admin]}"
echo "  mailbox owner:  alice / ${password[alice]}   (and bob / ${password[bob]})"
echo "Ctrl-C stops the server and the stand-in for Corvane."
echo
build/release/corvane-http --config demo-run/http.ini
